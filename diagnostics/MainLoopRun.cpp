#include "diagnostics/MainLoopRun.h"

#include "core/VirtualTime.h"

#include <QEventLoop>
#include <QTimer>

namespace quillon::diagnostics {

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

} // namespace quillon::diagnostics
