#pragma once
// Keeps a diagnostic run away from the user's data: its settings live in memory only.

namespace quillon::app {

void installSelfCheckIsolation();

} // namespace quillon::app
