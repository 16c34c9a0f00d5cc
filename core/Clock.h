#pragma once
// The three time bases: uptime (monotonic, for timeouts and holds), the media host clock (capture
// timestamps and input event times) and wall time (dates written to files).

#include <chrono>

namespace quillon {

using WallTime = std::chrono::system_clock::time_point;

class Clock
{
public:
    virtual ~Clock() = default;
    virtual double uptime() const = 0;
    virtual double hostTime() const = 0;
    virtual WallTime wallTime() const = 0;
};

// The process clock: the system's, or the virtual one while a VirtualTime is installed.
const Clock& currentClock();

} // namespace quillon
