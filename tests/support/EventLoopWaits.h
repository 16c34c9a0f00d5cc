#pragma once
// Waits of the real-desktop tests, in real time. The event loop sleeps between turns as the
// application's does: the X11 event source reads the events a reply pulled into Xlib's queue
// just before the loop sleeps, so a wait that only spins processEvents() may never see them.

#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QStringList>
#include <QTimer>

#include <functional>

namespace quillon::testing {

inline constexpr int kDeadlineMs = 15'000;
inline constexpr int kWaitTurnMs = 10;

// Runs the event loop for the time given, sleeping whenever nothing is due.
inline void runEventLoopFor(int milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Runs the event loop until `done` holds or `limitMs` has passed, and says whether it held.
// `afterEachTurn` serves what the loop does not (a virtual clock's due work).
inline bool waitUntil(const std::function<bool()>& done, int limitMs = kDeadlineMs,
                      const std::function<void()>& afterEachTurn = {})
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > limitMs)
            return false;
        runEventLoopFor(kWaitTurnMs);
        if (afterEachTurn)
            afterEachTurn();
    }
    return true;
}

// Runs a program in a process of its own and says whether it succeeded within the deadline. The
// event loop runs meanwhile, as the application's does while another program runs: what the
// desktop sends the test's own objects (key events, replies) is read in its time, however slowly
// the program starts on a busy machine.
inline bool runOutside(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!waitUntil([&] { return process.state() == QProcess::NotRunning; })) {
        process.kill();
        process.waitForFinished(kDeadlineMs);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace quillon::testing
