/*
 * Feeds scripted mouse positions to a PointingTracker in steps of 1/120 s and hands the first
 * gesture it reports to the pill as a captured event. Two clocks are in play: the delays until the
 * laser lights and until the pointing is noted are simulated time, so they don't depend on the
 * machine's speed, while the caption delay is real elapsed time. Each motion gets a new tracker,
 * but all of them share one pill, which is taken through its phases again for each.
 */
#include "diagnostics/pointing/CaptureTimeline.h"

#include "core/StandardOutput.h"
#include "pointing/PointingTracker.h"

#include <QElapsedTimer>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace quillon::diagnostics {

namespace {

using pill::PillPhase;

// The simulated screen, in points.
constexpr double kScreenWidth = 1512;
constexpr double kScreenHeight = 982;
constexpr double kStep = 1.0 / 120;
// The hand slows to a stop over this long before the stop time.
constexpr double kStopping = 0.15;
// How long after the stop a pointing may still be noted.
constexpr double kRunOn = 1.5;
constexpr double kTremor = 0.5;

struct Motion
{
    QString name;
    double stop;
    std::function<QPointF(double t)> at;
};

const std::vector<Motion>& motions()
{
    constexpr double kPi = std::numbers::pi;
    static const std::vector<Motion> table = {
        {QStringLiteral("左右晃 25pt 2.5Hz"), 1.5,
         [](double t) { return QPointF(800 + 25 * std::sin(2 * kPi * 2.5 * t), 500); }},
        {QStringLiteral("左右晃 40pt 3Hz"), 1.5,
         [](double t) { return QPointF(800 + 40 * std::sin(2 * kPi * 3 * t), 500); }},
        {QStringLiteral("绕圈 r40 1.5圈/秒"), 1.5,
         [](double t) {
             return QPointF(800 + 40 * std::cos(2 * kPi * 1.5 * t),
                            500 + 40 * std::sin(2 * kPi * 1.5 * t));
         }},
        {QStringLiteral("慢慢来回 60pt 1Hz"), 2.5,
         [](double t) { return QPointF(800 + 60 * std::sin(2 * kPi * t), 500); }},
        {QStringLiteral("大幅来回 500pt 2Hz"), 2.0,
         [](double t) {
             return QPointF(800 + 250 * std::sin(2 * kPi * 2 * t),
                            500 + 20 * std::sin(2 * kPi * 1.3 * t));
         }},
    };
    return table;
}

// Where the mouse is at t: the motion, slowing onto its rest point over the last 0.15 s, then
// resting there with a slight tremor.
QPointF mouseAt(const Motion& motion, double t)
{
    const QPointF rest = motion.at(motion.stop);
    // From the stop on, the hand stays within kTremor points of the rest point on each axis, so
    // the tracker still gets changing positions.
    if (t >= motion.stop)
        return rest + kTremor * QPointF(std::sin(40 * t), std::cos(33 * t));
    const QPointF moving = motion.at(t);
    const double slowing = motion.stop - kStopping;
    if (t < slowing)
        return moving;
    // The weight of the rest point grows from 0 to 1. With a stop at 1.5 s, slowing starts at 1.35
    // s, and at 1.425 s the mouse is halfway between the motion and the rest point.
    return moving + (rest - moving) * ((t - slowing) / kStopping);
}

TimelineRow runMotion(const Motion& motion, pill::PillController& pill)
{
    PointingTracker tracker;
    tracker.sensitivity = 0.5;
    tracker.flush({.reset = true});
    for (const PillPhase& phase :
         {PillPhase::idle(), PillPhase::starting(), PillPhase::recording()})
        pill.setPhase(phase);

    TimelineRow row{.motion = motion.name};
    std::optional<double> noted;
    double now = 0;
    // The callback isn't told when it is called, so it reads the sample time from `now`, which the
    // loop must set before each add().
    tracker.onGesture = [&](double start, double end, QPointF centre,
                            const std::vector<PathSample>&) {
        // Only the first gesture counts; a later one would overwrite the times already in the row.
        if (noted)
            return;
        noted = now;
        InputEvent event;
        event.kind = InputEvent::Kind::point;
        event.t = start;
        event.endT = end;
        // Events carry positions as fractions of the screen: x = 800 becomes 800 / 1512, about
        // 0.53.
        event.x = centre.x() / kScreenWidth;
        event.y = centre.y() / kScreenHeight;
        event.id = 1;
        QElapsedTimer wall;
        wall.start();
        pill.noteCapture({event}, -std::numeric_limits<double>::infinity(),
                         QRectF(0, 0, kScreenWidth, kScreenHeight));
        // The caption is looked for directly after the call; without one, captionMs stays empty
        // and prints as a dash.
        if (pill.model().captureCaption)
            row.captionMs = double(wall.nsecsElapsed()) / 1e6;
    };

    const double end = motion.stop + kRunOn;
    for (int step = 0; !noted; ++step) {
        // Multiplying the step number keeps rounding errors from adding up over the run.
        const double t = step * kStep;
        if (t >= end)
            break;
        now = t;
        tracker.add(mouseAt(motion, t), t, true);
        if (!row.litAfter && tracker.isLit())
            row.litAfter = t;
    }
    // Negative when the gesture was noted while the hand was still moving: noted at 1.2 s with a
    // stop at 1.5 s gives -0.3.
    if (noted)
        row.notedAfterStop = *noted - motion.stop;
    return row;
}

QString milliseconds(const std::optional<double>& seconds)
{
    // Takes seconds and prints whole milliseconds, so 0.35 becomes "350 ms"; captionMs is already
    // in milliseconds and must not go through here.
    return seconds ? QString::asprintf("%.0f ms", *seconds * 1000) : QStringLiteral("—");
}

} // namespace

std::vector<TimelineRow> captureTimeline(pill::PillController& pill)
{
    std::vector<TimelineRow> rows;
    for (const Motion& motion : motions())
        rows.push_back(runMotion(motion, pill));
    pill.setPhase(PillPhase::idle());
    return rows;
}

QString timelineHeader()
{
    return QStringLiteral("样式 | 亮起（从开始晃） | 停手 → 记下 | 记下 → 那一句出现 | 停手 → "
                          "那一句出现（再加淡入 200ms）");
}

QString timelineLine(const TimelineRow& row)
{
    const QString caption =
        row.captionMs ? QString::asprintf("%.1f ms", *row.captionMs) : QStringLiteral("—");
    const QString separator = QStringLiteral(" | ");
    return row.motion + separator + milliseconds(row.litAfter) + separator +
           milliseconds(row.notedAfterStop) + separator + caption + separator +
           milliseconds(row.notedAfterStop);
}

int runCaptureTimeline()
{
    auto pill = pill::PillController::make();
    printLine(timelineHeader());
    for (const TimelineRow& row : captureTimeline(*pill))
        printLine(timelineLine(row));
    return 0;
}

} // namespace quillon::diagnostics
