// Sections 5 to 7 of "--pointing-sim": recordings against the laser and the baseline, the
// laser timing rules, and long moves that must stay dark.

#include "diagnostics/pointing/PointingSim.h"

#include <algorithm>
#include <numbers>

namespace quillon::diagnostics {

namespace {

using namespace pointingsim;

// Callers run the simulation past motion.seconds, by 0.6 s or 1.0 s, so the path has to give a
// position for that extra time too.
motion::Path frozen(const SimMotion& m)
{
    return motion::frozenAt(m.path, m.seconds);
}

// Measures from the first lit frame to the last one, so lit frames from 1.00 to 1.10 give 0.10. A
// dark run and a light of a single frame both give 0; test run.lit.empty() where the difference
// matters.
double firstLitLength(const LaserRun& run)
{
    return run.lit.empty() ? 0 : run.lit.front().upper - run.lit.front().lower;
}

// An empty optional means that recordings and lights match; the text of a mismatch is dropped
// here, so callers print the run itself.
bool agrees(const LaserRun& run)
{
    return !pointingSimMismatches(run).has_value();
}

// Nothing recorded, and the laser dark or lit for less than `limit` seconds.
bool droppedQuickly(const LaserRun& run, double limit)
{
    return run.gestures.empty() && (run.lit.empty() || firstLitLength(run) < limit) && agrees(run);
}

// The two start times are compared exactly, without the small tolerance that agrees() allows, and
// a second recording fails the test.
bool startsWithTheLight(const LaserRun& run)
{
    return run.gestures.size() == 1 && !run.lit.empty() &&
           run.gestures.front().s == run.lit.front().lower && agrees(run);
}

} // namespace

// The sensitivity must be an exact element of kSensitivityLadder, because its index there selects
// the digit in the table's string. With the digits "112", the third level allows 2 recordings: a
// run with 3 sets excess, a run with 1 sets fewer.
BaselineResult checkBaseline(const SimMotion& motion, double sensitivity,
                             const QHash<QString, QString>& baseline)
{
    const LaserRun run = simulateLaser(frozen(motion), {}, {}, motion.seconds + 0.6, sensitivity);
    BaselineResult result;
    result.recordings = static_cast<int>(run.gestures.size());
    result.unshown = static_cast<int>(run.unshown.size());
    const auto digits = baseline.constFind(motion.name);
    const qsizetype position =
        std::find(kSensitivityLadder.begin(), kSensitivityLadder.end(), sensitivity) -
        kSensitivityLadder.begin();
    if (digits == baseline.constEnd()) {
        // A motion without a table entry is reported as excess, so adding a motion without its
        // digits fails the check at each level instead of passing unnoticed.
        result.excess = motion.name + QStringLiteral("：表里没有");
    } else {
        const int before = digits->at(position).digitValue();
        if (result.recordings > before)
            result.excess = motion.name + QString::asprintf("（灵敏度 %.2f）%d → %d", sensitivity,
                                                            before, result.recordings);
        result.fewer = result.recordings < before;
    }
    // Collects how long the tracker's own showing state lasted around the start of each recording.
    // A recording that starts outside those ranges adds nothing, and two in the same range add its
    // length twice.
    for (const LaserRun::Recording& g : run.gestures) {
        const auto holding = std::find_if(run.showing.begin(), run.showing.end(), [&](auto& r) {
            return r.lower <= g.s && g.s <= r.upper;
        });
        if (holding != run.showing.end())
            result.oldLitLengths.push_back(holding->upper - holding->lower);
    }
    result.mismatch = pointingSimMismatches(run);
    return result;
}

// The return value adds up excess recordings and mismatches. Fewer recordings, unshown gestures,
// the sweep table and the light lengths are printed for information and do not count as failures.
int pointingSimBaseline(const LineSink& out)
{
    out(QString());
    out(QStringLiteral(
        "检查（每一档灵敏度、上面所有用例和下面的慢扫）：记下的指示和激光笔一一对应；"
        "记的次数不比改动前多"));
    const QHash<QString, QString> baseline = baselineCounts();
    const std::vector<SimMotion> motions = baselineMotions();
    QStringList excess;
    int fewer = 0;
    int mismatches = 0;
    int unshown = 0;
    std::vector<double> oldLitLengths;
    for (const SimMotion& motion : motions) {
        for (const double level : kSensitivityLadder) {
            const BaselineResult r = checkBaseline(motion, level, baseline);
            unshown += r.unshown;
            if (r.excess)
                excess.append(*r.excess);
            if (r.fewer)
                ++fewer;
            oldLitLengths.insert(oldLitLengths.end(), r.oldLitLengths.begin(),
                                 r.oldLitLengths.end());
            if (r.mismatch) {
                ++mismatches;
                out(QStringLiteral("  ✗ ") + padToColumn(motion.name, 40) +
                    QString::asprintf("灵敏度 %.2f：", level) + *r.mismatch);
            }
        }
    }
    for (const QString& entry : excess)
        out(QStringLiteral("  ✗ 比改动前多记：") + entry);
    if (excess.isEmpty())
        out(QStringLiteral("  ✓ 每一档都不比改动前多记（少记 %1 处）").arg(fewer));
    else
        out(QStringLiteral("  %1 处比改动前多记").arg(excess.size()));
    if (mismatches == 0)
        out(QStringLiteral("  ✓ %1 个用例 × %2 档全部对得上")
                .arg(motions.size())
                .arg(kSensitivityLadder.size()));
    else
        out(QStringLiteral("  %1 处对不上").arg(mismatches));
    out(QStringLiteral("  （只报数）慢扫每一档记了几次："));
    // Replays the sweeps with the same 0.6 s of extra time as checkBaseline, so these counts can
    // be set beside the table's digits.
    for (const SimMotion& sweep : slowSweeps()) {
        QString row = QStringLiteral("    ") + padToColumn(sweep.name, 36);
        for (const double level : kSensitivityLadder)
            row += QString::asprintf("%-6d", plainRunCount(sweep, 0.6, level));
        out(row);
    }
    // min_element returns the end iterator for an empty vector, which must not be dereferenced,
    // hence the separate 0.
    const double shortest =
        oldLitLengths.empty() ? 0 : *std::min_element(oldLitLengths.begin(), oldLitLengths.end());
    // The limit sits just under 0.4 so that a light of nominally 0.4 s that rounding made slightly
    // shorter is not counted.
    const auto belowMinimum = std::count_if(oldLitLengths.begin(), oldLitLengths.end(),
                                            [](double l) { return l < 0.399999999; });
    out(QString::asprintf(
        "  （只报数）越过阈值、激光笔却没亮、不记的：%d 次；以前激光笔只按 isShowing "
        "亮，最短的一次亮了 %.2f 秒、不到 %.1f 秒的 %d 次（现在都至少亮 %.1f 秒）",
        unshown, shortest, 0.4, static_cast<int>(belowMinimum), 0.4));
    return static_cast<int>(excess.size()) + mismatches;
}

int pointingSimLaserTiming(const LineSink& out)
{
    out(QString());
    out(QStringLiteral("检查：激光笔没亮 → 不记；亮了 → 记，时间一样"));
    int failures = 0;
    const auto printCase = [&](const QString& label, bool ok, const QString& text) {
        pointingSimPrintCase(out, label, ok, text, failures);
    };
    const auto both = [](const LaserRun& run) { return recordingsAndLights(run); };

    // A recorded fling onto a target with one light wiggle, without the approach handling.
    for (const double s : {std::numbers::pi / 6, 0.5}) {
        LaserRun run;
        {
            // The flag is shared by all trackers, so the inner block ends the scope as soon as the
            // run is done; the cases below then run with gating on again.
            const ApproachGatingScope gating(false);
            run = simulateLaser(motion::tracePath(kTraceNdt3), {}, {}, 9.4, s);
        }
        // A dark run without recordings is not enough here: something must also be in unshown,
        // which shows that the tracker did report a gesture and held it back.
        printCase(QString::asprintf("ndt3 移过来轻轻晃一下（灵敏度 %.2f）", s),
                  run.gestures.empty() && run.lit.empty() && !run.unshown.empty(),
                  QStringLiteral("录制时记了 0.71-1.79；") + pointingSimMissedLightsText(run) +
                      QStringLiteral("现在") + both(run));
    }

    // Tries stops from 0.40 to 0.60 s in steps of 0.02. A run must be recorded exactly when it is
    // lit, and a gesture may be reported as unshown only after the hand has stopped.
    int late = 0;
    for (int k = 0; k <= 10; ++k) {
        const double stop = 0.40 + 0.02 * k;
        const LaserRun run = simulateLaser(wiggle25(stop), {}, {}, stop + 1.5, 0.5);
        const bool lateOnly = std::all_of(run.unshown.begin(), run.unshown.end(),
                                          [stop](auto& m) { return m.at > stop; });
        if (run.lit.empty() && !run.unshown.empty())
            ++late;
        printCase(QString::asprintf("左右晃 25pt 晃到 %.2f 秒停手", stop),
                  agrees(run) && run.gestures.empty() == run.lit.empty() && lateOnly,
                  pointingSimMissedLightsText(run) + both(run));
    }
    // Guards the loop above: if no stop time gave a dark run with an unshown gesture, its cases
    // would pass without having exercised that situation.
    printCase(QStringLiteral("  其中停手后才够上阈值的（激光笔没亮、没记）"), late >= 1,
              QString::number(late) + QStringLiteral(" 次"));

    const LaserRun shake = simulateLaser(wiggle25(1.5), {}, {}, 2.1, 0.5);
    // Frame times start at 0, so -1 matches no recording and a dark run fails the comparison
    // below.
    const double firstLit = shake.lit.empty() ? -1 : shake.lit.front().lower;
    printCase(QStringLiteral("左右晃 25pt 1.5 秒"),
              shake.gestures.size() == 1 && shake.gestures.front().s == firstLit && agrees(shake),
              both(shake));
    // The following cases place their presses, scrolls and stops relative to this onset. The
    // fallback of 0.5 keeps them running when the shake produced no onset.
    const double lit = shake.onset.value_or(0.5);

    // The hand stops and the button goes down at the same moment. The press flushes the tracker as
    // a cut, so the light must go out within 0.1 s and leave no recording.
    const LaserRun pressedSoon =
        simulateLaser(wiggle25(lit + 0.05), {lit + 0.05}, {}, lit + 1.5, 0.5);
    printCase(QStringLiteral("亮起 0.05 秒就按下鼠标"), droppedQuickly(pressedSoon, 0.1),
              both(pressedSoon));

    // With 0.3 s of light before the press the gesture has to be kept, yet the light must still
    // end at the press, hence the upper limit of 0.35 s.
    const LaserRun pressedLater =
        simulateLaser(wiggle25(lit + 0.3), {lit + 0.3}, {}, lit + 1.5, 0.5);
    printCase(QStringLiteral("亮起 0.3 秒后按下鼠标"),
              pressedLater.gestures.size() == 1 &&
                  (pressedLater.lit.empty() || firstLitLength(pressedLater) < 0.35) &&
                  agrees(pressedLater),
              both(pressedLater));

    // Same timing as the early press, but a scroll flushes with an ordinary ending. The light must
    // then stay on for about 0.39 s or more, although the scroll came after 0.05 s, and the
    // gesture is recorded.
    const LaserRun scrolled = simulateLaser(wiggle25(lit + 0.05), {}, {lit + 0.05}, lit + 1.5, 0.5);
    printCase(QStringLiteral("亮起 0.05 秒就滚动了一下"),
              !scrolled.lit.empty() && scrolled.gestures.size() == 1 &&
                  firstLitLength(scrolled) >= 0.39166666666666666 && agrees(scrolled),
              both(scrolled));

    // Here the run's duration ends it while the hand is still moving; the final flush in
    // simulateLaser acts as the cut.
    const LaserRun stoppedSoon = simulateLaser(wiggle25(1.5), {}, {}, lit + 0.05, 0.5);
    printCase(QStringLiteral("亮起 0.05 秒就停止录制"),
              stoppedSoon.gestures.empty() && agrees(stoppedSoon), both(stoppedSoon));

    // Pointings that end by themselves before they were lit for 0.15 s.
    int shortLit = 0;
    for (int k = 0; k <= 20; ++k) {
        const double stop = 0.40 + 0.01 * k;
        const LaserRun first = simulateLaser(wiggle25(stop), {}, {}, stop + 1.5, 0.5);
        if (first.lit.empty() || first.ends.empty())
            continue;
        const double on = first.lit.front().lower;
        const double end = first.ends.front();
        // Keeps the runs whose pointing ended by itself too early: lit at 0.50 and ended at 0.60
        // gives 0.10 and is tested, ended at 0.70 gives 0.20 and is skipped.
        if (!(end - on < 0.149999999))
            continue;
        ++shortLit;
        // Both variants interrupt one step after the natural end, when the pointing is over but
        // the light may still be held on. The short lighting must then be dropped, just as if the
        // cut had come during the pointing.
        const LaserRun pressed =
            simulateLaser(wiggle25(stop), {end + kSimStep}, {}, stop + 1.5, 0.5);
        const LaserRun stopped = simulateLaser(wiggle25(stop), {}, {}, end + kSimStep, 0.5);
        for (const auto& [variant, run] : {std::pair{QStringLiteral("按下鼠标"), &pressed},
                                           std::pair{QStringLiteral("停止录制"), &stopped}}) {
            printCase(QString::asprintf("晃到 %.2f 秒停手、%.2f 亮起、%.2f 自己结束，下一帧", stop,
                                        on, end) +
                          variant,
                      droppedQuickly(*run, 0.15), both(*run));
        }
        // Control case: the same motion left alone must be recorded, so the drop above comes from
        // the interruption and not from the motion.
        printCase(QStringLiteral("  同一次没按鼠标：亮够了照记"),
                  first.gestures.size() == 1 && agrees(first), both(first));
    }
    // Fails when no stop time produced such a short pointing, since the loop would then have
    // checked nothing.
    printCase(QStringLiteral("  其中自己结束时激光笔才亮了不到 0.15 秒的"), shortLit >= 1,
              QString::number(shortLit) + QStringLiteral(" 次"));

    // Counterpart of the early stop: after 0.3 s of light the final cut must keep the recording,
    // and it has to start with the light.
    const LaserRun stoppedLater = simulateLaser(wiggle25(1.5), {}, {}, lit + 0.3, 0.5);
    printCase(QStringLiteral("亮起 0.3 秒后停止录制"), startsWithTheLight(stoppedLater),
              both(stoppedLater));
    return failures;
}

// Levels up to 0.5 must stay dark and unrecorded, and each one that does not adds a fault. Higher
// levels are merely counted for the printed text. The tiny margin on the limit keeps a level of
// 0.5 in the strict group despite rounding.
LongMoveResult checkLongMove(const SimMotion& motion)
{
    LongMoveResult result;
    for (const double level : kSensitivityLadder) {
        if (level <= 0.500000001) {
            const LaserRun run = simulateLaser(frozen(motion), {}, {}, motion.seconds + 1.0, level);
            if (!run.gestures.empty() || !run.lit.empty())
                result.faults.append(QString::asprintf("灵敏度 %.2f：", level) +
                                     recordingsAndLights(run));
        } else {
            result.higherCounts.append(QString::number(plainRunCount(motion, 1.0, level)));
        }
    }
    return result;
}

// A motion adds at most one failure, however many sensitivity levels it fails at, because its
// faults are joined into one line.
int pointingSimLongMoves(const LineSink& out)
{
    out(QString());
    out(QStringLiteral(
        "检查（默认灵敏度及以下）：长距离快移、长弧线、鼠标不动，激光笔一帧都不亮、不记"));
    int failures = 0;
    for (const SimMotion& motion : longMoves()) {
        const LongMoveResult result = checkLongMove(motion);
        const QString text = result.faults.isEmpty() ? QStringLiteral("一帧都不亮（更高几档记了 ") +
                                                           result.higherCounts.join(u'/') +
                                                           QStringLiteral(" 次，只报数）")
                                                     : result.faults.join(QStringLiteral("；"));
        pointingSimPrintCase(out, motion.name, result.faults.isEmpty(), text, failures);
    }
    return failures;
}

} // namespace quillon::diagnostics
