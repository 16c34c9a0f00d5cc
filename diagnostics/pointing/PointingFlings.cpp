/*
 * Builds pointer paths as functions of time, feeds them to a fresh tracker on a simulated clock,
 * and judges how many gestures it records and when the laser lights. Each case carries its path
 * and expectation, and `pointingSimFlingRun` plays it with the approach switch on or off. Fling
 * cases are judged at three sensitivities with the switch on, with one run with it off as the
 * timing reference; big circles only have to match their run with the switch off. The printed
 * section ends with the short fling grid, whose result joins the count of failures.
 */
#include "diagnostics/pointing/PointingFlings.h"

#include "pointing/PointingTracker.h"

#include <cmath>
#include <numbers>

namespace quillon::diagnostics {

namespace {

using motion::KeyPoint;
using motion::Path;

constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kTremorAmplitude = 1.5;

// The vector must not be zero, since its length is the divisor.
QPointF unit(QPointF v)
{
    return v / length(v);
}

// A sine that starts from zero at `from`, so adding it to a path causes no jump. With amplitude 20
// and 4 Hz the first peak of 20 comes 0.0625 s after `from`.
double sway(double amplitude, double frequency, double t, double from)
{
    return t >= from ? amplitude * std::sin(kTwoPi * frequency * (t - from)) : 0;
}

// Distances along `dir` from the anchor, eased between the key points; the first key point
// holds the pointer before the target until the fling starts.
Path fling(QPointF anchor, QPointF dir, std::vector<KeyPoint> keys)
{
    return motion::keyPointPath(std::move(keys), anchor, dir);
}

// Adds the offset to the path at the same moment. Both functions are moved into the result, which
// can then outlive this call inside a case.
Path shifted(Path path, std::function<QPointF(double)> offset)
{
    return [path = std::move(path), offset = std::move(offset)](double t) {
        return path(t) + offset(t);
    };
}

// A case that must stay unlit, with tremor laid over the path. Its `runEnd` is 0 because
// `checkFling` reads that field only for lit cases.
FlingCase dark(const char* name, double seconds, Path path)
{
    return {QString::fromUtf8(name), seconds, motion::withTremor(std::move(path), kTremorAmplitude),
            false, 0};
}

// A case that must light. `runEnd` is where the delay is measured from, and no tremor is added, so
// the shake has exactly the given amplitude.
FlingCase shake(const char* name, double seconds, double runEnd, Path path)
{
    return {QString::fromUtf8(name), seconds, std::move(path), true, runEnd};
}

// The distance of an inertial fling of 800 points that overshoots by 80 at T = 0.3 + 4.6τ.
double inertial(double t, double tau)
{
    if (t <= 0.3)
        return -800;
    // Dividing by 1 - e^-4.6 makes the curve reach exactly 80 at the end time instead of just
    // approaching it. With τ 0.25 the end is 1.45, and at 0.55, one τ after the start, the
    // distance is about -238.
    return -800 + 880 * (1 - std::exp(-(t - 0.3) / tau)) / (1 - std::exp(-4.6));
}

// Gives each τ two cases that share the same fling: one corrected back to the anchor, which must
// stay dark, and one that goes straight into a shake, which must light.
void addInertialCases(std::vector<FlingCase>& cases)
{
    const QPointF anchor(1700, 1000);
    const QPointF dir(0.8, 0.6);
    for (const double tau : {0.25, 0.4, 0.6}) {
        const double end = 0.3 + 4.6 * tau;
        // The first key repeats the 80 that the inertial curve reaches at `end`, so the two pieces
        // join without a jump.
        const Path corrected = motion::keyPointPath(
            {{end, 80}, {end + 0.15, -40}, {end + 0.3, 20}, {end + 0.45, 0}}, anchor, dir);
        const Path overshoot = [=](double t) {
            return t <= end ? anchor + inertial(t, tau) * dir : corrected(t);
        };
        cases.push_back({QString::asprintf("惯性甩 800pt（τ %.2f 秒）冲过头 80pt 拉回两下", tau),
                         end + 0.8, motion::withTremor(overshoot, kTremorAmplitude), false, 0});
        const Path shaken = [=](double t) {
            // Past `end` the fling is frozen at 80 and the sway starts from zero, so the distance
            // swings between 60 and 100.
            const double d = inertial(std::min(t, end), tau) + (t > end ? sway(20, 4, t, end) : 0);
            return anchor + d * dir;
        };
        cases.push_back({QString::asprintf("惯性甩 800pt（τ %.2f 秒）后接着晃 ±20pt 4Hz", tau),
                         end + 1.5, motion::withTremor(shaken, kTremorAmplitude), true, end});
    }
}

// A time in seconds and a position on each entry. The pointer runs right to x 980 at about 0.98 s,
// then drifts back to 951.
const std::vector<motion::TracePoint> kTraceNdt3Fling{
    {0.138, 424, 572}, {0.238, 433, 574}, {0.337, 594, 609}, {0.438, 732, 617}, {0.541, 809, 618},
    {0.638, 900, 618}, {0.708, 935, 618}, {0.761, 944, 620}, {0.825, 956, 628}, {0.875, 972, 642},
    {0.925, 977, 647}, {0.977, 980, 650}, {1.042, 980, 650}, {1.099, 977, 648}, {1.158, 963, 641},
    {1.208, 959, 639}, {1.277, 957, 636}, {1.342, 957, 635}, {1.394, 957, 635}, {1.458, 957, 635},
    {1.525, 957, 635}, {1.577, 957, 633}, {1.627, 955, 630}, {1.694, 952, 625}, {1.76, 951, 624},
};

QString delayText(const FlingRun& run, double runEnd)
{
    return run.onset ? QString::asprintf("%.2f", *run.onset - runEnd) : QStringLiteral("—");
}

QString onsetText(const FlingRun& run)
{
    return run.onset ? QString::asprintf("%.2f", *run.onset) : QStringLiteral("—");
}

// The mark depends only on whether there are messages, so the printed line and the failure count
// in `pointingSimFlings` cannot disagree.
QString withMessages(QString line, const QStringList& messages)
{
    const QString mark = messages.isEmpty() ? QStringLiteral("  ✓ ") : QStringLiteral("  ✗ ");
    if (!messages.isEmpty())
        line += QStringLiteral("   ← ") + messages.join(QStringLiteral("；"));
    return mark + line;
}

} // namespace

std::vector<FlingCase> flingCases()
{
    const QPointF right(1, 0);
    const QPointF left(-1, 0);
    // Y grows downwards, so this points right and up. A fling that starts at -l800 from anchor
    // (1000, 500) begins at (200, 700).
    const QPointF up800 = unit({800, -200});
    const double l800 = length(QPointF(800, -200));
    const QPointF fromLeft = unit({1400, 50});
    // From anchor (500, 650) this length puts the start at (-900, 600), left of the display, so
    // the first samples are fed as off the display.
    const double lFromLeft = length(QPointF(1400, 50));

    std::vector<FlingCase> cases{
        dark("甩 800pt 冲过头 40pt 拉回", 1.5,
             fling({1000, 500}, up800, {{0.3, -l800}, {0.65, 40}, {0.8, -8}, {0.92, 0}})),
        dark("甩 800pt 冲过头 80pt 拉回两下", 1.6,
             fling({1000, 500}, up800,
                   {{0.3, -l800}, {0.6, 80}, {0.74, -30}, {0.86, 12}, {0.96, 0}})),
        dark("斜甩 1300pt 冲过头 60pt 三下修正", 1.8,
             fling({1500, 1000}, {0.8, 0.6},
                   {{0.3, -1500}, {0.7, 60}, {0.82, -25}, {0.92, 15}, {1.02, -6}, {1.10, 0}})),
        dark("甩 500pt 冲过头 50pt 拉回", 1.4,
             fling({900, 300}, left, {{0.3, -500}, {0.6, 50}, {0.73, -15}, {0.83, 0}})),
        dark("甩 1600pt 用力冲过头 120pt 来回修正", 1.8,
             fling({1700, 600}, right,
                   {{0.3, -1600}, {0.75, 120}, {0.9, -50}, {1.02, 25}, {1.12, -10}, {1.2, 0}})),
        dark("从左边屏幕甩进来 冲过头 60pt", 1.6,
             fling({500, 650}, fromLeft,
                   {{0.3, -lFromLeft}, {0.7, 60}, {0.83, -20}, {0.93, 8}, {1.03, 0}})),
        dark("从右边屏幕慢慢进来后修正两下", 2.0,
             [](double t) {
                 // Crosses the right edge, x 1920, at about 0.63 s and reaches 1700 at 1 s, where
                 // the swaying part takes over at the same place.
                 if (t < 1)
                     return QPointF(2300 - 600 * t, 400);
                 // Falls from 1 to 0 over 0.4 s, one full period at 2.5 Hz, so the swing dies out
                 // instead of being cut off.
                 const double fade = std::max(0.0, 1 - (t - 1) / 0.4);
                 return QPointF(1700 + sway(30, 2.5, t, 1) * fade, 400);
             }),
        dark("光标跳 700pt 后修正一下", 1.5,
             [](double t) {
                 if (t < 0.5)
                     return QPointF(300, 500);
                 // The jump from 300 to 1000 falls between two samples. The sway then lasts
                 // exactly one period, from 0.5 to 0.9, so it is back at zero when the pointer
                 // stops.
                 return QPointF(t < 0.9 ? 1000 + sway(30, 2.5, t, 0.5) : 1000, 500);
             }),
        shake("甩 800pt 后左右晃 25pt 2.5Hz", 2.4, 0.65,
              shifted(fling({1000, 500}, up800, {{0.3, -l800}, {0.65, 30}, {0.77, 0}}),
                      [](double t) { return QPointF(sway(25, 2.5, t, 0.8), 0); })),
        shake("甩 800pt 后接着晃 40pt 3Hz", 2.2, 0.65,
              shifted(fling({1000, 500}, up800, {{0.3, -l800}, {0.65, 0}}),
                      [](double t) { return QPointF(sway(40, 3, t, 0.65), 0); })),
        shake("甩 600pt 后上下晃 30pt 3Hz（垂直于甩）", 2.2, 0.6,
              shifted(fling({900, 500}, left, {{0.3, -600}, {0.6, 20}, {0.7, 0}}),
                      [](double t) { return QPointF(0, sway(30, 3, t, 0.7)); })),
        shake("甩 800pt 后绕圈 r40 1.5圈/秒", 2.4, 0.65,
              shifted(fling({1000, 500}, up800, {{0.3, -l800}, {0.65, 0}}),
                      [](double t) {
                          // The angle stays 0 until the fling ends, and subtracting 40 from the
                          // cosine makes the offset start at (0, 0); the circle's centre is
                          // therefore 40 left of the anchor.
                          const double phi = kTwoPi * 1.5 * std::max(0.0, t - 0.65);
                          return QPointF(40 * std::cos(phi) - 40, 40 * std::sin(phi));
                      })),
        shake("甩 1000pt 后用力大幅晃 ±120pt 2.5Hz", 2.2, 0.65,
              shifted(fling({1100, 500}, right, {{0.3, -1000}, {0.65, 0}}),
                      [](double t) { return QPointF(sway(120, 2.5, t, 0.65), 0); })),
        shake("从左边屏幕甩进来后晃 ±30pt 3Hz", 2.2, 0.7,
              shifted(fling({500, 650}, fromLeft, {{0.3, -lFromLeft}, {0.7, 0}}),
                      [](double t) { return QPointF(sway(30, 3, t, 0.7), 0); })),
        shake("光标跳 700pt 后晃 ±25pt 3Hz", 2.0, 0.5,
              [](double t) {
                  return t < 0.5 ? QPointF(300, 500) : QPointF(1000 + sway(25, 3, t, 0.5), 500);
              }),
    };
    addInertialCases(cases);
    cases.push_back(shake("甩 900pt 后垂直轻晃 ±8pt 4Hz", 2.8, 0.7,
                          shifted(fling({1100, 600}, right, {{0.3, -900}, {0.7, 0}}),
                                  [](double t) { return QPointF(0, sway(8, 4, t, 0.7)); })));
    cases.push_back({QStringLiteral("ndt3 横甩 500pt 冲过头拉回（录制）"), kTraceNdt3Fling.back().t,
                     motion::tracePath(kTraceNdt3Fling), false, 0.98});
    return cases;
}

// Slow, wide circles without a fling before them, to show that the switch neither drops nor delays
// a genuine large gesture. The path stays inside the default display even at radius 400.
std::vector<FlingCase> bigCircleCases()
{
    std::vector<FlingCase> cases;
    for (const auto& [radius, speed] :
         {std::pair{250.0, 0.8}, {320.0, 0.6}, {400.0, 0.5}, {400.0, 1.0}}) {
        for (const double turns : {1.0, 1.5}) {
            cases.push_back(
                {QString::asprintf("画大圈 r%.0f %.1f 圈/秒 %.1f 圈", radius, speed, turns),
                 turns / speed + 0.3,
                 [=](double t) {
                     // Rests at the right-hand edge for 0.3 s and stops after `turns`. At 0.5
                     // turns a second, time 1.3 is half a turn, which for radius 400 is (560,
                     // 600).
                     const double phi = kTwoPi * std::min(turns, speed * std::max(0.0, t - 0.3));
                     return QPointF(960 + radius * std::cos(phi), 600 + radius * std::sin(phi));
                 },
                 true, 0.3});
        }
    }
    return cases;
}

// Plays one case from start to end and keeps the tracker local, so no state passes from run to run
// except the switch, which the scope object sets first.
FlingRun pointingSimFlingRun(const FlingCase& c, bool switchOn, double sensitivity)
{
    const ApproachGatingScope gating(switchOn);
    FlingRun run;
    PointingTracker tracker;
    tracker.sensitivity = sensitivity;
    tracker.onGesture = [&run](double, double, QPointF, const auto&) { ++run.gestures; };
    // The right and bottom edges are outside: on the default display x 1920 is already off.
    const auto onDisplay = [&c](QPointF p) {
        return p.x() >= c.display.left() && p.x() < c.display.right() && p.y() >= c.display.top() &&
               p.y() < c.display.bottom();
    };
    motion::forEachStep(c.seconds + 0.8, kSimStep, [&](double t) {
        const QPointF p = c.f(std::min(t, c.seconds));
        tracker.add(p, t, onDisplay(p));
        // Asked after each sample and stored once, so a laser that goes out and lights again keeps
        // its first time.
        if (!run.onset && tracker.isLit())
            run.onset = t;
    });
    tracker.flush({.ending = PointingTracker::Ending::cut});
    return run;
}

// A lit case must record exactly once at sensitivity 0.5 and light by its limit; its counts at 0
// and 1 are only printed. A dark case must record nothing at any of the three levels.
FlingResult checkFling(const FlingCase& c)
{
    const std::vector<double> levels{0, 0.5, 1};
    std::vector<FlingRun> runs;
    for (const double level : levels)
        runs.push_back(pointingSimFlingRun(c, true, level));
    const FlingRun before = pointingSimFlingRun(c, false, 0.5);
    // Index 1 is the 0.5 entry of `levels`, so changing that list's order moves this reference
    // too.
    const FlingRun& atHalf = runs[1];

    FlingResult result;
    if (c.lit) {
        if (atHalf.gestures != 1)
            result.messages.append(QStringLiteral("灵敏度 0.5 应亮一次"));
        if (atHalf.onset) {
            // The switch may cost at most 0.15 s: a reference onset of 0.90 allows 1.05. When the
            // reference never lit, the limit is 0.8 s after the fling, so 1.45 for `runEnd` 0.65.
            const double limit = before.onset ? *before.onset + 0.15 : c.runEnd + 0.8;
            if (*atHalf.onset > limit + 1e-9)
                result.messages.append(
                    QString::asprintf("亮得太晚（%.2f，限 %.2f）", *atHalf.onset, limit));
        }
    } else {
        for (size_t i = 0; i < levels.size(); ++i) {
            if (runs[i].gestures >= 1) {
                result.messages.append(QString::asprintf("灵敏度 %.2f 亮了", levels[i]));
                // One message is enough to fail the case; the printed counts still show the other
                // levels.
                break;
            }
        }
    }
    QStringList counts;
    for (const FlingRun& run : runs)
        counts.append(QString::number(run.gestures));
    QString line = c.name + QStringLiteral("  ") + counts.join(u' ') + QStringLiteral("（") +
                   QString::number(before.gestures) + QStringLiteral("）");
    if (c.lit)
        line += QStringLiteral("  延迟 ") + delayText(atHalf, c.runEnd) +
                QStringLiteral("（改动前 ") + delayText(before, c.runEnd) + QStringLiteral("）");
    result.line = withMessages(line, result.messages);
    return result;
}

// Judges against the run with the switch off rather than a fixed count, so the case's `lit` and
// `runEnd` play no part.
FlingResult checkBigCircle(const FlingCase& c)
{
    const FlingRun now = pointingSimFlingRun(c, true, 0.5);
    const FlingRun before = pointingSimFlingRun(c, false, 0.5);
    FlingResult result;
    if (now.gestures != before.gestures)
        result.messages.append(
            QStringLiteral("改动前记 %1 次，现在 %2 次").arg(before.gestures).arg(now.gestures));
    // Lateness needs an onset in both runs. The tiny 1e-9 keeps rounding from failing a delay of
    // exactly 0.15.
    if (now.onset && before.onset && *now.onset > *before.onset + 0.15 + 1e-9)
        result.messages.append(QString::asprintf("亮得晚了 %.2f 秒", *now.onset - *before.onset));
    const QString line = c.name + QStringLiteral("  灵敏度 0.5 记 ") +
                         QString::number(now.gestures) + QStringLiteral("（改动前 ") +
                         QString::number(before.gestures) + QStringLiteral("）  亮起 ") +
                         onsetText(now) + QStringLiteral("（改动前 ") + onsetText(before) +
                         QStringLiteral("）");
    result.line = withMessages(line, result.messages);
    return result;
}

int pointingSimFlings(const LineSink& out)
{
    out(QString());
    out(QStringLiteral("甩过去冲过头 / 从别的屏幕进来 / 光标跳（灵敏度 0 / 0.5 / 1 各记几次；"
                       "括号里是改动前在 0.5 记几次）"));
    int failures = 0;
    for (const FlingCase& c : flingCases()) {
        const FlingResult result = checkFling(c);
        out(result.line);
        // Counts cases, not messages: one with both a wrong count and a late onset adds 1.
        failures += result.messages.isEmpty() ? 0 : 1;
    }
    for (const FlingCase& c : bigCircleCases()) {
        const FlingResult result = checkBigCircle(c);
        out(result.line);
        failures += result.messages.isEmpty() ? 0 : 1;
    }
    return failures + runPointingFlingGrid(false, false, out);
}

} // namespace quillon::diagnostics
