/*
 * Runs the tracker in simulated time: each case builds a fresh PointingTracker, feeds it a path
 * step by step through motion::forEachStep and collects what arrives in onGesture. runPointingSim
 * calls the sections in order and turns the sum of their failures into an exit status. Detection
 * compares recordings with a table keyed by motion name, while the slider table and the tremor
 * margins only print. Trembling paths draw from one random generator per section, so the order of
 * the cases is part of their input.
 */
#include "diagnostics/pointing/PointingSim.h"

#include "diagnostics/pointing/PointingFlings.h"

#include "pointing/Geometry.h"
#include "pointing/PointingTracker.h"

#include <algorithm>

namespace quillon::diagnostics {

namespace {

using namespace pointingsim;

// Fixed seeds give the same tremor on each run. The two sections have one each, so cases added to
// one do not shift the random sequence of the other.
constexpr std::uint64_t kTremorSeed = 0x5deece66d;
constexpr std::uint64_t kMarginSeed = 0x2545f4914f6cdd1d;

struct PlainRun
{
    int recordings = 0;
    double highestLevel = 0;
};

// Feeds path(t) for t ≤ limit into a fresh tracker, then ends the run as a cut.
PlainRun countRecordings(const motion::Path& path, double limit, double sensitivity)
{
    PlainRun result;
    PointingTracker tracker;
    tracker.sensitivity = sensitivity;
    tracker.onGesture = [&result](double, double, QPointF, const auto&) { ++result.recordings; };
    motion::forEachStep(limit, kSimStep, [&](double t) {
        tracker.add(path(t), t, true);
        result.highestLevel = std::max(result.highestLevel, tracker.level());
    });
    // Flushing before the return matters: a recording still open at the limit is reported through
    // onGesture, which writes into result.
    tracker.flush({.ending = PointingTracker::Ending::cut});
    return result;
}

QString recordingText(double start, double end, QPointF c)
{
    return QString::asprintf("%.2f-%.2f (%.0f,%.0f)", start, end, c.x(), c.y());
}

} // namespace

// A failing section does not stop the later ones. The status is held to 1 because a large count
// used directly as an exit code could wrap round to 0.
int runPointingSim(const LineSink& out)
{
    pointingSimSliderTable(out);
    int failures = pointingSimDetection(out);
    failures += pointingSimTremor(out);
    pointingSimTremorMargins(out);
    failures += pointingSimBaseline(out);
    failures += pointingSimLaserTiming(out);
    failures += pointingSimLongMoves(out);
    failures += pointingSimFlings(out);
    failures += pointingSimShapes(out);
    failures += pointingSimShotCrop(out);
    out(QString());
    out(failures == 0 ? QStringLiteral("全部通过")
                      : QString::number(failures) + QStringLiteral(" 个用例不对"));
    return failures == 0 ? 0 : 1;
}

// After the motion the pointer rests on its last position for 1.5 seconds and nothing is flushed,
// so only recordings the tracker finishes by itself count. A cell such as "0.84 ✓0.6s×2" gives the
// highest level, the onset of the first recording and, from two upwards, their number.
QString sliderCell(const SimMotion& motion, double sensitivity)
{
    PointingTracker tracker;
    tracker.sensitivity = sensitivity;
    int count = 0;
    double lastEnd = 0;
    std::optional<double> onset;
    tracker.onGesture = [&](double, double end, QPointF, const auto&) {
        ++count;
        lastEnd = end;
        if (!onset)
            onset = tracker.lastOnsetT();
    };
    double highest = 0;
    motion::forEachStep(motion.seconds + 1.5, kSimStep, [&](double t) {
        tracker.add(motion.path(std::min(t, motion.seconds)), t, true);
        highest = std::max(highest, tracker.level());
    });
    QString cell = QString::asprintf("%.2f", highest);
    if (onset)
        cell += QString::asprintf(" ✓%.1fs", *onset);
    if (count >= 2)
        cell += QStringLiteral("×") + QString::number(count);
    // This depends on the motion's name: without that text in it, the end of the last recording is
    // not shown.
    if (motion.name.contains(QStringLiteral("顶栏")) && count >= 1)
        cell += QString::asprintf("→%.1f", lastEnd);
    return fitCell(cell);
}

void pointingSimSliderTable(const LineSink& out)
{
    out(ladderHeader(padToColumn(QStringLiteral("滑杆值"), 30) + u' '));
    for (const SimMotion& motion : ordinaryMotions()) {
        QString row = padToColumn(motion.name, 30);
        for (const double level : kSensitivityLadder)
            row += sliderCell(motion, level);
        out(row);
    }
}

// Holds the motion's end position for 0.6 seconds, cuts the run, then judges the recordings in
// order. A motion with no entry in the table is itself a fault, so a new or renamed motion cannot
// pass unnoticed.
DetectionResult checkDetection(const SimMotion& motion, const QHash<QString, Expect>& table)
{
    struct Recorded
    {
        double start, end;
        QPointF centre;
    };
    std::vector<Recorded> recorded;
    PointingTracker tracker;
    tracker.sensitivity = 0.5;
    tracker.onGesture = [&recorded](double start, double end, QPointF c, const auto&) {
        recorded.push_back({start, end, c});
    };
    motion::forEachStep(motion.seconds + 0.6, kSimStep, [&](double t) {
        tracker.add(motion.path(std::min(t, motion.seconds)), t, true);
    });
    tracker.flush({.ending = PointingTracker::Ending::cut});

    DetectionResult result;
    const auto expected = table.constFind(motion.name);
    if (expected == table.constEnd()) {
        result.faults.append(QStringLiteral("没写期望"));
    } else {
        const Expect& e = *expected;
        if (recorded.size() != e.ends.size())
            result.faults.append(QStringLiteral("应记 ") + QString::number(e.ends.size()) +
                                 QStringLiteral(" 次"));
        // Pairs are compared up to the shorter list, so a wrong count does not hide wrong ends or
        // centres. Window edges are inside: for 1.2 to 1.8 an end at 1.8 passes and one at 1.85 is
        // a fault. One centre serves all recordings of a motion.
        for (size_t i = 0; i < std::min(recorded.size(), e.ends.size()); ++i) {
            const TimeRange& window = e.ends[i];
            if (recorded[i].end < window.lower || recorded[i].end > window.upper)
                result.faults.append(
                    QString::asprintf("结束应在 %.2f~%.2f", window.lower, window.upper));
            if (e.center) {
                const double off = distance(recorded[i].centre, *e.center);
                if (off > e.tol)
                    result.faults.append(QString::asprintf("中心偏 %.0fpt（限 %.0f）", off, e.tol));
            }
        }
    }
    QStringList shown;
    for (const Recorded& r : recorded)
        shown.append(recordingText(r.start, r.end, r.centre));
    result.row = (result.faults.isEmpty() ? QStringLiteral("  ✓ ") : QStringLiteral("  ✗ ")) +
                 padToColumn(motion.name, 40) +
                 (shown.isEmpty() ? QStringLiteral("（没有）") : shown.join(QStringLiteral("  ")));
    if (!result.faults.isEmpty())
        result.row += QStringLiteral("   ← ") + result.faults.join(QStringLiteral("；"));
    return result;
}

int pointingSimDetection(const LineSink& out)
{
    const QHash<QString, Expect> table = expectations();
    out(QString());
    out(QStringLiteral("检查（灵敏度 0.5）：每次指示的 开始-结束 秒、中心"));
    int failures = 0;
    for (const SimMotion& motion : detectionMotions()) {
        const DetectionResult result = checkDetection(motion, table);
        out(result.row);
        // Counts motions, not faults: a motion with three faults adds 1.
        if (!result.faults.isEmpty())
            ++failures;
    }
    return failures;
}

int pointingSimTremor(const LineSink& out)
{
    out(QString());
    out(QStringLiteral("检查（每一档灵敏度）：手搁着不动、只有手抖 6 秒，不该算指"));
    // Shared by all cells, so each sensitivity meets a different stretch of the random sequence.
    // Adding an amplitude or a sensitivity changes the input of the cells after it.
    motion::Jitter jitter(kTremorSeed);
    int failures = 0;
    for (const double amplitude : {0.5, 1.0, 2.0, 3.0}) {
        QString row =
            QStringLiteral("  ") + padToColumn(QString::asprintf("手抖 %.1fpt", amplitude), 28);
        for (const double level : kSensitivityLadder) {
            const int count =
                countRecordings(restingHand(amplitude, jitter), 6.6, level).recordings;
            if (count > 0)
                ++failures;
            row += fitCell(count == 0 ? QStringLiteral("✓")
                                      : QStringLiteral("✗×") + QString::number(count));
        }
        out(row);
    }
    return failures;
}

void pointingSimTremorMargins(const LineSink& out)
{
    // Must outlive the motions built below, whose paths keep a reference to it and advance it from
    // cell to cell.
    motion::Jitter jitter(kMarginSeed);
    out(QString());
    out(QStringLiteral("余量（只报数）：每一档灵敏度 记了几次 / 最高亮度（— = 没记）"));
    out(ladderHeader(QString(30, u' ')));
    for (const SimMotion& motion : marginMotions(jitter)) {
        QString row = padToColumn(motion.name, 30);
        for (const double level : kSensitivityLadder) {
            const PlainRun run = countRecordings(motion::frozenAt(motion.path, motion.seconds),
                                                 motion.seconds + 0.6, level);
            const QString count = run.recordings == 0
                                      ? QStringLiteral("—")
                                      : QStringLiteral("×") + QString::number(run.recordings);
            row += fitCell(count + QString::asprintf(" %.2f", run.highestLevel));
        }
        out(row);
    }
}

} // namespace quillon::diagnostics
