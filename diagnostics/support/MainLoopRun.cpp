#include "diagnostics/support/MainLoopRun.h"

#include "core/Clock.h"
#include "core/VirtualTime.h"

#include <QEventLoop>
#include <QTimer>

#include <algorithm>

namespace quillon::diagnostics {

namespace {

constexpr double kLookIntervalSeconds = 0.02;

} // namespace

void runMainLoop(double seconds)
{
    if (VirtualTime* time = VirtualTime::installed()) {
        time->advance(seconds);
        return;
    }
    // A loop that sleeps while nothing is due, as the application's does: X11 events that a
    // reply pulled into Xlib's queue are read only just before the loop sleeps, so spinning
    // processEvents() could leave the keys of the real-desktop cases unheard.
    QEventLoop loop;
    QTimer::singleShot(qRound64(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

bool runMainLoopUntil(const std::function<bool()>& done, double limitSeconds)
{
    const double deadline = currentClock().uptime() + limitSeconds;
    while (!done()) {
        const double left = deadline - currentClock().uptime();
        if (left <= 0)
            return false;
        runMainLoop(std::min(kLookIntervalSeconds, left));
    }
    return true;
}

} // namespace quillon::diagnostics
