#include "pointing/FrameTicker.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>

namespace quillon {

namespace {

class TimerFrameTicker : public FrameTicker
{
public:
    TimerFrameTicker(double interval, std::function<void()> onFrame)
    {
        // The timer's work holds only a flag, so a frame never runs after stop or destruction.
        m_timer = Timer::repeating(mainExecutor(), Seconds(interval),
                                   [alive = m_alive, onFrame = std::move(onFrame)] {
                                       if (*alive)
                                           onFrame();
                                   });
    }
    ~TimerFrameTicker() override { stop(); }
    void stop() override
    {
        *m_alive = false;
        m_timer.cancel();
    }

private:
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    Timer m_timer;
};

} // namespace

double FrameTicker::frameInterval(std::optional<double> refreshRate)
{
    if (!refreshRate || !(*refreshRate > 0))
        return 1.0 / kFallbackRate;
    return 1.0 / std::clamp(*refreshRate, kLowestRate, kHighestRate);
}

std::unique_ptr<FrameTicker> FrameTicker::make(QScreen* screen, std::function<void()> onFrame)
{
    std::optional<double> rate;
    if (screen)
        rate = screen->refreshRate();
    return std::make_unique<TimerFrameTicker>(frameInterval(rate), std::move(onFrame));
}

QScreen* screenWithDisplayBounds(const QRectF& bounds)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return nullptr;
    for (QScreen* screen : QGuiApplication::screens()) {
        if (QRectF(screen->geometry()) == bounds)
            return screen;
    }
    return nullptr;
}

} // namespace quillon
