#pragma once
// The diagnostics' one way to let time pass on the main thread while its work goes on: the
// checks that watch timers, animations and replies arrive hold for a set time, serving the main
// run loop meanwhile. Main thread only.

namespace quillon::diagnostics {

// Serves the main run loop for the wall time given; under virtual time (the tests) the clock
// moves instead.
void runMainLoop(double seconds);

} // namespace quillon::diagnostics
