#pragma once
// The state of one pointing practice area: the pointer inside it, the recognition a recording
// would run (the pointing tracker, or the hold-key detector in hold mode), the clicks with their
// rings, the laser trail, the badge that says what was recognised, and in practice mode the
// analysis of each press dragged from inside the area (far, or wiggled back and forth). Points
// are the area's own (origin top left); `now` is the frame clock, `media` the input clock.
// Reports to the host go through the main executor, after the frame or event that caused them.
// Main thread only.

#include "pointing/GestureShape.h"
#include "pointing/HoldKeyDetector.h"
#include "pointing/PointerTrail.h"
#include "pointing/PointingTracker.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {

class PointerTryModel
{
public:
    static constexpr double kClickDistance = 5;  // screen points; a release farther is no click
    static constexpr double kClickSeconds = 0.8; // a release later is no click
    static constexpr double kRingSeconds = 0.7;  // a click's ring fades over this
    static constexpr double kFarDrag = 120;      // points dragged before a press reports
    static constexpr double kReversalRun = 6;    // points turned back that count as a reversal
    static constexpr int kWiggleReversals = 3;
    static constexpr double kBadgeAfterPointing = 0.9;
    static constexpr double kBadgeAfterEvent = 1.6;
    static constexpr double kPressedHintSeconds = 2.5;

    // What the window system says at one frame.
    struct Frame
    {
        double now = 0;
        double media = 0;
        bool leftDown = false;
        bool anyDown = false;
        QPointF screen; // the mouse location on the screen
    };

    struct Click
    {
        QPointF p;
        double t;
    };

    enum class Inside { no, yes };

    PointerTryModel();
    ~PointerTryModel();
    PointerTryModel(const PointerTryModel&) = delete;
    PointerTryModel& operator=(const PointerTryModel&) = delete;

    std::function<void()> onPoint;
    std::function<void(int clickCount)> onClick;
    // false: the press dragged far; true: it wiggled. With the press's start time.
    std::function<void(bool wiggled, double pressStart)> onPressedDrag;

    // The pointer over the area; none takes it out (the area's hover ended).
    void hover(QPointF cursor);
    void reset();
    void advance(const Frame& frame);
    std::vector<TrailSample> trailPoints(double now) const { return m_trail.samples(now); }
    double trailOpacity() const { return m_trail.opacity(); }

    // The practice area's mouse monitor.
    void mousePressed(QPointF screen, int clickCount, double now);
    void mouseReleased() { m_dragInside = false; }
    void noteMove(double dx, double dy);
    void beginDrag(Inside inside, double now);

    // Hold mode: the detector of the pointer key, fed by the area's key events.
    void installHold(std::unique_ptr<HoldKeyDetector> detector);
    void removeHold();
    HoldKeyDetector* hold() const { return m_hold.get(); }

    // The badge at `now`, after advance: its text and whether it shows. The host's note, at its
    // time on the frame clock, wins ties, then a click.
    struct Note
    {
        QString text;
        double t;
    };
    struct Badge
    {
        QString text;
        bool visible = false;
    };
    Badge badge(double now, const std::optional<Note>& note) const;
    // Outside practice mode: a press shows the pressed hint and hides the counter for 2.5 s.
    bool pressedHintShows(double now) const { return now - m_pressedAt < kPressedHintSeconds; }
    bool counterShows(double now) const { return m_count > 0 && !pressedHintShows(now); }

    std::optional<QPointF> cursor() const { return m_cursor; }
    int count() const { return m_count; }
    int reversals() const { return m_reversals; }
    const std::vector<Click>& clicks() const { return m_clicks; }
    std::optional<GestureShape> lastShape() const { return m_lastShape; }
    double presence() const { return m_trail.presence(); }
    double speed() const { return m_trail.speed(); }

private:
    static constexpr double kNever = -std::numeric_limits<double>::infinity();

    struct Press
    {
        QPointF screen;
        QPointF local;
        double t;
    };

    void pressAndClick(const Frame& frame);
    bool recognise(const Frame& frame);
    void reportDrag(bool wiggled);
    void post(std::function<void()> work);

    PointingTracker m_tracker;
    std::optional<QPointF> m_cursor;
    double m_recognizedAt = kNever;
    int m_count = 0;
    double m_pressedAt = kNever;
    std::vector<Click> m_clicks;
    double m_lastClickAt = kNever;
    std::optional<Press> m_press;
    int m_pressClickCount = 1;
    bool m_dragInside = false;
    double m_dragPath = 0;
    double m_pressStart = 0;
    bool m_longNotified = false;
    bool m_wiggleNotified = false;
    int m_dirX = 0;
    int m_dirY = 0;
    double m_runX = 0;
    double m_runY = 0;
    int m_reversals = 0;
    bool m_wasActive = false;
    PointerTrail m_trail;
    std::unique_ptr<HoldKeyDetector> m_hold;
    std::vector<GestureShape::TimedPoint> m_holdPath;
    std::optional<GestureShape> m_lastShape;
    // Held weakly by the reports on their way through the main executor.
    std::shared_ptr<PointerTryModel*> m_self;
};

} // namespace quillon
