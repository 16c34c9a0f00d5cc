#pragma once
// Records what the user does with the mouse while a recording runs, as input events: clicks,
// drags, pointing gestures and pointer moves, with the window under each and, read off the main
// thread, the selected text and the element there. Around that it drives the pointing side of
// point-while-you-talk: every frame it feeds the pointing tracker (auto mode) or the span of a
// held pointer key (hold mode), updates the laser overlays of all displays, marks clicks and
// drags, asks for screenshots of the other displays and keeps the pill's capture counter
// current. One tracker per recording: created, started once, refreshed, stopped once. Main
// executor only, except the accessibility reads on the serial queue "vantrel.ax".

#include "accessibility/Windows.h"
#include "core/Executor.h"
#include "core/Task.h"
#include "core/Timer.h"
#include "pointing/FrameTicker.h"
#include "pointing/HoldKeyDetector.h"
#include "pointing/InputEvent.h"
#include "pointing/LaserOverlay.h"
#include "pointing/PointerMode.h"
#include "pointing/PointingTracker.h"
#include "recording/ScreenShots.h"

#include <QHash>
#include <QPointF>
#include <QRectF>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {

// One event the tracker's monitors deliver. The type numbers are those the event recording
// dispatches on.
struct MonitoredEvent
{
    enum class Type {
        leftMouseDown = 1,
        leftMouseUp = 2,
        rightMouseDown = 3,
        leftMouseDragged = 6,
        keyDown = 10,
        flagsChanged = 12,
        scrollWheel = 22,
        otherMouseDown = 25,
    };

    Type type = Type::leftMouseDown;
    // Global points; none when the event carries no location (the pointer's is used).
    std::optional<QPointF> location;
    int clickCount = 1;
    int button = 0; // the mouse button number of an other-mouse event
    std::uint64_t modifierFlags = 0;
    std::uint16_t keyCode = 0;
    // The press began in one of this program's own normal windows.
    bool inOwnWindow = false;
};

class InputTracker : public std::enable_shared_from_this<InputTracker>
{
public:
    static constexpr double kDragThreshold = 6.0;
    static constexpr double kMoveInterval = 0.1;
    static constexpr double kDragSampleInterval = 0.05;
    static constexpr double kMoveEpsilon = 0.0005;
    static constexpr double kDoubleClickSeconds = 1.0;
    static constexpr double kDoubleClickDistance = 0.01;
    static constexpr double kLitShotInterval = 0.2;
    static constexpr double kCaptureWindow = 10;
    static constexpr int kCapturePasses = 4;
    static constexpr double kFactsWait = 3.5;
    static constexpr double kStaleDistance = 40;
    static constexpr double kStaleRetryDelay = 0.3;
    static constexpr int kStaleRetries = 3;
    static constexpr double kPointRadius = 60;
    static constexpr std::uint64_t kControlFlag = 0x40000;

    // Another connected display and its overlay.
    struct Display
    {
        OtherScreen screen;
        std::shared_ptr<LaserOverlay> overlay;
    };

    // A delivered accessibility result.
    struct Facts
    {
        std::optional<QString> text;
        std::optional<QString> element;
        bool stale = false;
    };
    using FactsById = std::map<std::int64_t, Facts>;

    struct CaptureList
    {
        std::vector<InputEvent> events;
        double since = 0;
    };

    // What the tracker reads of the desktop. Every member has the real facility as its default;
    // tests script parts of it. The accessibility reads run on the tracker's serial queue.
    struct Desktop
    {
        std::function<double()> now;                     // host clock seconds
        std::function<std::optional<QPointF>()> pointer; // none when it cannot be read
        std::function<bool()> leftButtonDown;
        std::function<bool()> trusted;
        std::function<std::vector<Windows::Info>()> windows;
        std::function<std::optional<QString>(qint64 pid)> bundleOf;
        std::function<void(qint64 pid)> prepareWebAccess;
        std::function<bool(qint64 pid)> isSettling;
        std::function<std::optional<QString>(QPointF)> selectedText;
        std::function<std::optional<QString>(QPointF, double radius)> elementLabel;
        std::function<bool(int button)> isMouseTalkButton;
        // The device bit of the talk key when it is one modifier key alone (held all through a
        // dictation, so it is no modifier of the clicks).
        std::function<std::uint64_t()> talkKeyBit;
        std::function<PointerMode()> pointerMode;
        std::function<std::unique_ptr<HoldKeyDetector>()> makeHoldDetector;
        std::function<bool()> pointerEffect;
        std::function<double()> sensitivity;
        // Installs the monitors: every event goes to the handler; gives tokens for removal.
        std::function<std::vector<int>(PointerMode, std::function<void(const MonitoredEvent&)>)>
            installMonitors;
        std::function<void(const std::vector<int>&)> removeMonitors;

        static Desktop real();
    };

    static std::shared_ptr<InputTracker> make(Desktop desktop = Desktop::real());
    ~InputTracker();

    // Called with the press time for each counted left press on the recorded display.
    std::function<void(double t)> onPress;
    std::shared_ptr<ScreenShots> screenShots;
    std::function<void(const std::vector<InputEvent>&, double since, const QRectF& bounds)>
        onCapture;

    void start(std::shared_ptr<LaserOverlay> overlay, std::vector<Display> others, double t0,
               QRectF bounds);
    void refresh();
    Task<std::vector<InputEvent>> stop();

    // The still capture's name of an event: its kind ("press" for a click), "-" and its time in
    // whole milliseconds.
    static QString shotNameFor(const InputEvent& event);

    static CaptureList captureEvents(const std::vector<InputEvent>& events,
                                     const FactsById& results, std::optional<double> pressT,
                                     std::optional<double> eventT, double now, bool trusted);

    const std::vector<InputEvent>& events() const { return m_events; }
    const FactsById& factResults() const { return m_axResults; }
    PointerMode mode() const { return m_mode; }
    PointingTracker& pointing() { return m_pointing; }
    HoldKeyDetector* hold() { return m_hold.get(); }

    // The handlers the monitors, the move timer and the frame ticker call (public for the
    // monitors' glue and for tests).
    void dispatch(const MonitoredEvent& event);
    void tick();
    void frameTick();

private:
    explicit InputTracker(Desktop desktop);

    struct FactsRequest
    {
        bool wantSelection = false;
        QPointF point;
        std::optional<QString> previousLabel;
        bool wantElement = false;
        double radius = 0;
        std::vector<double> delays;
        std::optional<qint64> pid;
        std::int64_t id = 0;
        int retries = kStaleRetries;
    };
    // The accessibility machinery's state that the queue's work shares with the tracker; it
    // outlives the tracker while work is queued.
    struct FactsQueue;

    struct WindowFacts
    {
        std::optional<qint64> pid;
    };

    double timeNow() const;
    QPointF pointerNow() const;
    std::optional<int> screenIndex(QPointF p) const;
    QPointF fraction(std::optional<int> index, QPointF p) const;
    LaserOverlay* overlayOf(std::optional<int> index) const;
    bool onDisplay(QPointF p) const;
    void applyActivity(LaserOverlay& overlay) const;
    void updateTrails(bool lit, std::optional<int> key, QPointF p, double t);

    void leftPress(const MonitoredEvent& event, QPointF p, double t);
    void pressScreenshot(QPointF p, double t);
    void dragSample(QPointF p, double t);
    void mouseUp(QPointF p, double t);
    void click(const QString& button, int count, QPointF p, double t);
    void point(const PointingGesture& gesture);
    void setScreen(InputEvent& event, std::optional<int> index) const;
    WindowFacts addWindowFacts(InputEvent& event, QPointF p);
    std::optional<QString> bundleID(qint64 pid);
    void record(InputEvent event);

    void holdEnded(double t);
    void finishHold(std::optional<double> start, double end);
    void updatePill(std::int64_t id);

    void scheduleFacts(FactsRequest request);
    static void lookUpFacts(std::shared_ptr<FactsQueue> queue, FactsRequest request);
    void storeFacts(std::int64_t id, Facts facts);
    Task<void> waitForFacts();

    Desktop m_desktop;
    std::vector<InputEvent> m_events;
    std::vector<int> m_monitors;
    Timer m_timer;
    std::unique_ptr<FrameTicker> m_ticker;
    double m_t0 = 0;
    QRectF m_bounds;
    double m_downT = 0;
    QPointF m_downPoint;
    int m_downClickCount = 1;
    std::vector<PathSample> m_dragPath;
    bool m_isDragging = false;
    double m_lastDragSampleT = 0;
    bool m_mouseIsDown = false;
    bool m_ownWindowPress = false;
    std::optional<QPointF> m_lastMove;
    std::vector<Display> m_others;
    std::optional<int> m_downScreen;
    std::optional<int> m_lastScreenKey;
    double m_lastLitShot = -std::numeric_limits<double>::infinity();
    PointingTracker m_pointing;
    std::shared_ptr<LaserOverlay> m_overlay;
    PointerMode m_mode = PointerMode::automatic;
    std::unique_ptr<HoldKeyDetector> m_hold;
    std::vector<GestureShape::TimedPoint> m_holdSamples;
    bool m_ignorePress = false;
    bool m_downControl = false;
    bool m_trusted = false;
    bool m_stopped = false;
    std::shared_ptr<FactsQueue> m_facts;
    FactsById m_axResults;
    std::int64_t m_nextID = 0;
    QHash<qint64, QString> m_bundles;
};

} // namespace quillon
