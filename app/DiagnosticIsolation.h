#pragma once
// Keeps a diagnostic run away from the user's data: its settings live in memory only and its
// vocabulary in an isolated store over a temporary folder, discarded at exit.

namespace quillon::app {

void installSelfCheckIsolation();

} // namespace quillon::app
