#pragma once
// SIGTERM, SIGINT and SIGHUP (a shutdown, a logout, a closed terminal, Ctrl+C) become a call on
// the event loop, so the program ends in order rather than in the middle of its work.

#include <functional>

namespace quillon::app {

// Each signal that comes runs `onSignal` on the main thread; installed once, before the loop.
void onTerminationSignals(std::function<void()> onSignal);

} // namespace quillon::app
