#pragma once
// The diagnostics' one way to let time pass on the main thread while its work goes on: the
// checks that watch timers, animations and replies arrive hold for a set time, serving the main
// run loop meanwhile, or until what they wait for holds. Main thread only.

#include <functional>

namespace quillon::diagnostics {

// Serves the main run loop for the wall time given; under virtual time (the tests) the clock
// moves instead.
void runMainLoop(double seconds);

// Serves the main run loop until `done` holds, looking every 20 ms, for at most `limitSeconds`;
// says whether it held.
bool runMainLoopUntil(const std::function<bool()>& done, double limitSeconds);

} // namespace quillon::diagnostics
