/*
 * Replays a scripted mouse path through a PointingTracker frame by frame and notes when the laser
 * would be lit and what gets recorded. simulateLaser fills a LaserRun from the tracker's callbacks
 * and from its state after each sample. pointingSimMismatches then compares the recordings in that
 * run with its lit ranges, and the text helpers turn the run into aligned report lines. The
 * approach gating flag is state shared by all trackers, so a scope that changes it must enclose
 * the whole simulation.
 */
#include "diagnostics/pointing/PointingSimRun.h"

#include "diagnostics/support/CaseReport.h"
#include "pointing/PointingTracker.h"

#include <algorithm>
#include <cmath>

namespace quillon::diagnostics {

namespace {

// Tolerance for comparing frame times, which are built by repeated addition and so carry rounding
// errors; it must stay far below one step.
constexpr double kEpsilon = 1e-9;

// A press flushes the tracker with a cut ending, any other event with an ordinary one.
struct ScriptedEvent
{
    double t;
    bool isPress;
};

// Builds ranges from per-frame states. Both ends are frame times at which the state was on, so a
// state seen in a single frame gives a range of length 0.
void extendOrAppend(std::vector<TimeRange>& ranges, bool on, bool wasOn, double t)
{
    if (!on)
        return;
    if (wasOn && !ranges.empty())
        ranges.back().upper = t;
    else
        ranges.push_back({t, t});
}

QString twoDecimals(double v)
{
    return QString::asprintf("%.2f", v);
}

} // namespace

LineSink standardOutput()
{
    return [](const QString& line) { printLine(line); };
}

LaserRun simulateLaser(const motion::Path& path, const std::vector<double>& presses,
                       const std::vector<double>& otherEvents, double duration, double sensitivity,
                       double dt)
{
    LaserRun run;
    double now = 0;
    PointingTracker tracker;
    tracker.sensitivity = sensitivity;
    // The callbacks run inside flush and add and read `now` by reference, so it must be updated
    // before either call for the report time to be right.
    tracker.onGesture = [&](double start, double end, QPointF centre, const auto&) {
        run.gestures.push_back({start, end, now, centre});
    };
    tracker.onUnshown = [&](double start, double end) { run.unshown.push_back({start, end, now}); };

    std::vector<ScriptedEvent> events;
    for (const double t : presses)
        events.push_back({t, true});
    for (const double t : otherEvents)
        events.push_back({t, false});
    // The stable sort keeps presses ahead of other events at the same time, as they were appended
    // first.
    std::stable_sort(events.begin(), events.end(),
                     [](const ScriptedEvent& a, const ScriptedEvent& b) { return a.t < b.t; });

    size_t nextEvent = 0;
    bool wasPointing = false;
    bool wasLit = false;
    bool wasShowing = false;
    double t = 0;
    for (; t <= duration; t += dt) {
        now = t;
        // At most one event is taken per frame, at the first frame not before its time. Two events
        // at 1.0 therefore act in consecutive frames, each before that frame's sample is added.
        if (nextEvent < events.size() && events[nextEvent].t <= t) {
            const ScriptedEvent& event = events[nextEvent++];
            tracker.flush({.ending = event.isPress ? PointingTracker::Ending::cut
                                                   : PointingTracker::Ending::ordinary});
            if (event.isPress)
                run.cuts.push_back(t);
            // Cleared so that a pointing ended by the flush is not listed in run.ends, which holds
            // those that ended on a plain sample.
            wasPointing = false;
        }
        tracker.add(path(t), t, true);
        if (wasPointing && !tracker.isPointing())
            run.ends.push_back(t);
        wasPointing = tracker.isPointing();
        // Keeps the first onset reported; later ones do not replace it.
        if (!run.onset)
            run.onset = tracker.lastOnsetT();
        const double last = tracker.lastT().value_or(0);
        // The laser shows while pointing with strong motion less than 0.3 s ago. The tracker's
        // hold time can keep it lit beyond that, which is why lit and showing are tracked
        // separately.
        const bool showing = tracker.isPointing() && last - tracker.lastStrongT() < 0.3;
        const bool lit = showing || tracker.holdUntil() > last;
        extendOrAppend(run.lit, lit, wasLit, t);
        extendOrAppend(run.showing, showing, wasShowing, t);
        wasLit = lit;
        wasShowing = showing;
        run.last = t;
    }
    // t is now the first step past the duration. The closing flush counts as a cut at that time,
    // so a light still on in the last frame ends within one step of it.
    now = t;
    tracker.flush({.ending = PointingTracker::Ending::cut});
    run.cuts.push_back(t);
    return run;
}

int plainRunCount(const SimMotion& motion, double extra, double sensitivity)
{
    const LaserRun run = simulateLaser(motion::frozenAt(motion.path, motion.seconds), {}, {},
                                       motion.seconds + extra, sensitivity);
    return static_cast<int>(run.gestures.size());
}

// Returns the first disagreement found, or nothing when all match. dt must be the step the run was
// simulated with, because it sets how far past its last lit frame a range still counts.
std::optional<QString> pointingSimMismatches(const LaserRun& run, double dt)
{
    const auto rangeHolding = [&](double v) -> const TimeRange* {
        for (const TimeRange& range : run.lit) {
            // A range's upper end is the last lit frame, and the light lasts until the next one.
            // With a step of 0.01, a range 1.00-1.40 still holds 1.405 but not 1.42.
            if (range.lower - kEpsilon <= v && v < range.upper + dt)
                return &range;
        }
        return nullptr;
    };
    std::vector<const TimeRange*> matched;
    for (const LaserRun::Recording& g : run.gestures) {
        const TimeRange* range = rangeHolding(g.s);
        if (!range)
            return QString::asprintf("%.2f 记了一次，这时激光笔没亮", g.s);
        // The first recording in a light must start when it comes on; further ones in the same
        // light may start later. Ranges are recognised by address, so run.lit must not change
        // meanwhile.
        const bool first = std::find(matched.begin(), matched.end(), range) == matched.end();
        if (first && std::abs(range->lower - g.s) > kEpsilon)
            return QString::asprintf("记的开始 %.2f 不是激光笔亮起的那一刻 %.2f", g.s,
                                     range->lower);
        matched.push_back(range);
        if (g.e < g.s || !rangeHolding(g.e))
            return QString::asprintf("截图的那一刻 %.2f 激光笔没亮着", g.e);
    }
    for (const TimeRange& range : run.lit) {
        // One recording may account for several lights: starting at 1.0 and reported at 2.5, it
        // covers lights that begin at 1.0 and at 2.2.
        const bool covered = std::any_of(run.gestures.begin(), run.gestures.end(), [&](auto& g) {
            return g.s <= range.lower + kEpsilon && g.at >= range.lower - kEpsilon;
        });
        if (covered)
            continue;
        // A press or the end of the run may cut a lighting short before it counts.
        const bool cutShort =
            range.upper - range.lower < 0.15 &&
            std::any_of(run.cuts.begin(), run.cuts.end(), [&](double c) {
                return range.upper - kEpsilon < c && c <= range.upper + dt + kEpsilon;
            });
        if (!cutShort)
            return QString::asprintf("激光笔亮了 %.2f-%.2f，没记", range.lower, range.upper);
    }
    return std::nullopt;
}

QString pointingSimRecordingsText(const LaserRun& run)
{
    if (run.gestures.empty())
        return QStringLiteral("没记");
    QStringList parts;
    for (const LaserRun::Recording& g : run.gestures)
        parts.append(QStringLiteral("记 ") + twoDecimals(g.s) + u'-' + twoDecimals(g.e));
    return parts.join(QStringLiteral("、"));
}

QString pointingSimMissedLightsText(const LaserRun& run)
{
    QString text;
    for (const LaserRun::Missed& m : run.unshown)
        text +=
            QString::asprintf("%.2f 秒够上阈值、激光笔没亮（动作 %.2f-%.2f）→ ", m.at, m.s, m.e);
    return text;
}

QString pointingSimLitSpansText(const LaserRun& run)
{
    if (run.lit.empty())
        return QStringLiteral("激光笔一帧都没亮");
    QStringList parts;
    for (const TimeRange& range : run.lit)
        parts.append(twoDecimals(range.lower) + u'-' + twoDecimals(range.upper));
    return QStringLiteral("激光笔亮 ") + parts.join(QStringLiteral("、"));
}

QString recordingsAndLights(const LaserRun& run)
{
    return pointingSimRecordingsText(run) + QStringLiteral("，") + pointingSimLitSpansText(run);
}

// Code points above 0x10FF count as two columns, so "灵敏度 0.50" is 6 + 1 + 4 = 11 wide.
int displayWidth(const QString& text)
{
    int width = 0;
    for (const char32_t scalar : text.toUcs4())
        width += scalar > 0x10FF ? 2 : 1;
    return width;
}

// At least one space is added even when the text is too wide: at width 40, a text of 38 gets two
// spaces and one of 45 gets one.
QString padToColumn(const QString& text, int width)
{
    const int padding = std::max(width - displayWidth(text), 1);
    return text + QString(padding, u' ');
}

// Counts code points, not display columns, and cuts longer text without a separating space.
// Working on UCS-4 avoids splitting a surrogate pair.
QString fitCell(const QString& text, int length)
{
    const QList<uint> scalars = text.toUcs4();
    if (scalars.size() >= length)
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(scalars.constData()), length);
    return text + QString(length - scalars.size(), u' ');
}

QString ladderHeader(const QString& label)
{
    QString header = label;
    for (const double level : kSensitivityLadder)
        header += QString::asprintf("%-16.2f", level);
    return header;
}

// The caller owns the failure tally; it grows by one for each failed case.
void pointingSimPrintCase(const LineSink& out, const QString& label, bool ok, const QString& text,
                          int& failures)
{
    if (!ok)
        ++failures;
    out((ok ? QStringLiteral("  ✓ ") : QStringLiteral("  ✗ ")) + padToColumn(label, 52) + text);
}

ApproachGatingScope::ApproachGatingScope(bool on)
{
    PointingTracker::approachGating = on;
}

// Sets the flag to true whatever it was before, so the end of an inner scope also ends the effect
// of an outer one.
ApproachGatingScope::~ApproachGatingScope()
{
    PointingTracker::approachGating = true;
}

} // namespace quillon::diagnostics
