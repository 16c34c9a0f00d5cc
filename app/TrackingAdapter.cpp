/*
 * Bridges the app's InputTracking interface to an InputTracker, feeding it the screens, stills and
 * live shots held in a shared RecordingShots. The adapter hands out trackers that share that one
 * object. Each tracker reads it when started, so the screen data must be filled in before start().
 */
#include "app/TrackingAdapter.h"

#include "platform/Displays.h"
#include "pointing/InputTracker.h"
#include "pointing/LiveShots.h"
#include "pointing/PointerOverlay.h"

#include <QGuiApplication>

namespace quillon::app {

namespace {

// The laser shows in windows on a composited desktop with a GUI (without a compositor a
// see-through window would black out the display and the recording); elsewhere the overlays
// only keep their state.
std::shared_ptr<PointerOverlay> overlayFor(const QRectF& bounds)
{
    // The cast gives null when there is no application object or only a non-GUI one, and && then
    // skips the compositor query.
    const bool windows = qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
                         platform::displays().composited();
    return std::make_shared<PointerOverlay>(bounds, windows ? PointerOverlay::Surface::window
                                                            : PointerOverlay::Surface::none);
}

class Tracker : public InputTracking
{
public:
    explicit Tracker(std::shared_ptr<RecordingShots> shots)
        : m_shots(std::move(shots))
        , m_tracker(InputTracker::make())
    {
    }

    void start(double t0) override
    {
        std::vector<InputTracker::Display> others;
        for (const OtherScreen& screen : m_shots->others)
            others.push_back({screen, overlayFor(screen.bounds)});
        m_tracker->screenShots = m_shots->stills;
        // The observer is copied here, so one set after start() is not picked up until the next
        // start().
        m_tracker->onCapture = m_observer;
        // The callback holds its own reference to the shots rather than to this object. It tests
        // live and latestFrame at each press, so either may be set or cleared after start(); a
        // press with one of them empty is dropped.
        m_tracker->onPress = [shots = m_shots](double t) {
            if (shots->live && shots->latestFrame)
                shots->live->notePress(shots->latestFrame(), t);
        };
        const std::optional<platform::DisplayInfo>& recorded = m_shots->recorded;
        const QRectF bounds = recorded ? recorded->bounds : QRectF();
        // With no recorded display, the tracker gets a null overlay and an empty rectangle, while
        // the other screens still get their overlays.
        m_tracker->start(recorded ? overlayFor(bounds) : nullptr, std::move(others), t0, bounds);
    }

    Task<std::vector<InputEvent>> stop() override
    {
        // Named, not a temporary inside co_await.
        Task<std::vector<InputEvent>> stopping = m_tracker->stop();
        co_return co_await std::move(stopping);
    }

    std::vector<InputEvent> events() const override { return m_tracker->events(); }
    void refresh() override { m_tracker->refresh(); }
    void setCaptureObserver(CaptureObserver observer) override { m_observer = std::move(observer); }

private:
    std::shared_ptr<RecordingShots> m_shots;
    std::shared_ptr<InputTracker> m_tracker;
    CaptureObserver m_observer;
};

} // namespace

TrackingAdapter::TrackingAdapter(std::shared_ptr<RecordingShots> shots)
    : m_shots(std::move(shots))
{
}

std::unique_ptr<InputTracking> TrackingAdapter::makeTracker()
{
    return std::make_unique<Tracker>(m_shots);
}

} // namespace quillon::app
