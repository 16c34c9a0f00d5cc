#pragma once
// SIGTERM and SIGINT become an orderly quit of the event loop, so termination work runs.

namespace quillon::app {

void quitOnTerminationSignals();

} // namespace quillon::app
