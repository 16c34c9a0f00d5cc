#pragma once
// Qt's animations on a clock of the test's own: while one lives, every QVariantAnimation and
// QPropertyAnimation of the process advances only when the test steps the clock, so a motion is
// checked at fixed frames in virtual time instead of by waiting.

#include <QAbstractAnimation>
#include <QCoreApplication>
#include <QVariantAnimation>

#include <chrono>
#include <functional>
#include <initializer_list>

namespace quillon::testing {

class VirtualAnimationClock : public QAnimationDriver
{
public:
    VirtualAnimationClock()
    {
        install();
        // Qt's timer still running from an earlier motion (one of a window just closed, whose
        // stop Qt has not yet processed) counts its first frame on this clock from its last real
        // one: the time between would land on the test's first frame. This frame takes it up.
        advance();
        // Qt stops its animation timer whenever nothing moves and, started again, counts partly
        // in real time: kept busy, every later motion's frames count in virtual time alone.
        m_keepRunning.setStartValue(0.0);
        m_keepRunning.setEndValue(1.0);
        m_keepRunning.setDuration(kKeepRunningMs);
        m_keepRunning.setLoopCount(-1);
        m_keepRunning.start();
    }
    ~VirtualAnimationClock() override
    {
        m_keepRunning.stop();
        uninstall();
    }
    VirtualAnimationClock(const VirtualAnimationClock&) = delete;
    VirtualAnimationClock& operator=(const VirtualAnimationClock&) = delete;

    // Lets animations started since the last step join the clock, then moves it on by `by` and
    // runs one frame.
    void step(std::chrono::milliseconds by)
    {
        QCoreApplication::processEvents();
        m_now += by.count();
        advance();
    }
    qint64 elapsed() const override { return m_now; }

    // A moment of a motion and how far along it should be there.
    struct Frame
    {
        int atMs;
        double amount;
    };
    // Steps to each frame in turn, counted from now, and checks the motion there.
    void play(std::initializer_list<Frame> frames, const std::function<void(const Frame&)>& check)
    {
        int now = 0;
        for (const Frame& frame : frames) {
            step(std::chrono::milliseconds(frame.atMs - now));
            now = frame.atMs;
            check(frame);
        }
    }

private:
    static constexpr int kKeepRunningMs = 1000;

    qint64 m_now = 0;
    QVariantAnimation m_keepRunning;
};

} // namespace quillon::testing
