// The simulations' own expectations, case by case, from the same tables the commands run.

#include "diagnostics/pointing/PointingSim.h"
#include "diagnostics/pointing/PointerModeCheck.h"
#include "diagnostics/pointing/PointingFlings.h"
#include "diagnostics/pointing/PointingSimShapes.h"
#include "diagnostics/pointing/PointingSimShotCrop.h"
#include "pointing/PointingTracker.h"

#include <QStringList>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// Keeps what a simulation prints, so that a failing check can show the whole output. The sink
// holds a pointer to this object, which must therefore stay in place and outlive the sink.
struct Collected
{
    QStringList lines;
    LineSink sink()
    {
        return [this](const QString& l) { lines.append(l); };
    }
    std::string text() const { return lines.join('\n').toStdString(); }
};

} // namespace

TEST(PointingSim, DetectionAtDefaultSensitivity)
{
    const auto table = pointingsim::expectations();
    for (const SimMotion& motion : pointingsim::detectionMotions()) {
        // A detection result lists its faults and carries the printed row, so a failure shows the
        // same row the command would print.
        const DetectionResult result = checkDetection(motion, table);
        EXPECT_TRUE(result.faults.isEmpty()) << result.row.toStdString();
    }
}

TEST(PointingSim, ExpectationTableCoversEveryMotion)
{
    // Detection looks its expectations up by motion name. This catches a motion added or renamed
    // without its entry and names it.
    const auto table = pointingsim::expectations();
    for (const SimMotion& motion : pointingsim::detectionMotions())
        EXPECT_TRUE(table.contains(motion.name)) << motion.name.toStdString();
    EXPECT_EQ(table.value("轻轻晃 15pt 2Hz").ends.front().lower, 1.8);
    EXPECT_EQ(table.value("晃 ±8pt 3.0Hz 后横移 8000pt/s").tol, 10);
    EXPECT_EQ(pointingsim::baselineCounts().size(), 57);
    EXPECT_EQ(pointingsim::baselineMotions().size(), 57u);
}

TEST(PointingSim, RestingHandAndLongMovesStayDark)
{
    Collected out;
    EXPECT_EQ(pointingSimTremor(out.sink()), 0) << out.text();
    // The row is indented, its label padded to 28 columns (手抖 counts two each), then six cells
    // of 16 characters.
    ASSERT_GE(out.lines.size(), 3);
    // One dark cell: the tick and 15 spaces make 16 characters.
    const QString dark = QStringLiteral("✓") + QString(15, u' ');
    // After the indent, 手抖 takes 4 columns and " 0.5pt" takes 6, so 18 spaces fill the label up to
    // 28.
    EXPECT_EQ(out.lines[2], QStringLiteral("  手抖 0.5pt") + QString(18, u' ') + dark.repeated(6));
    for (const SimMotion& motion : pointingsim::longMoves()) {
        const LongMoveResult result = checkLongMove(motion);
        EXPECT_TRUE(result.faults.isEmpty())
            << motion.name.toStdString() << ": " << result.faults.join("；").toStdString();
    }
}

TEST(PointingSim, NoMotionRecordsMoreThanTheBaselineAndEveryRecordingIsLit)
{
    const auto baseline = pointingsim::baselineCounts();
    for (const SimMotion& motion : pointingsim::baselineMotions()) {
        for (const double level : kSensitivityLadder) {
            // Two separate rules come back as optional messages, and no message means the rule
            // held. excess is for more recordings than the baseline allows, mismatch for
            // recordings and laser light that do not agree.
            const BaselineResult r = checkBaseline(motion, level, baseline);
            EXPECT_FALSE(r.excess) << r.excess.value_or(QString()).toStdString();
            EXPECT_FALSE(r.mismatch) << motion.name.toStdString() << " " << level << ": "
                                     << r.mismatch.value_or(QString()).toStdString();
        }
    }
}

TEST(PointingSim, LaserTimingRules)
{
    Collected out;
    EXPECT_EQ(pointingSimLaserTiming(out.sink()), 0) << out.text();
    // The switch is static, so it is shared by all trackers in the process. Left off, it would
    // change the tests that run afterwards.
    EXPECT_TRUE(PointingTracker::approachGating) << "restored after the ndt3 rows";
}

TEST(PointingSim, FlingsNeverRecordAndAShakeAfterAFlingRecordsOnce)
{
    for (const FlingCase& c : flingCases()) {
        const FlingResult result = checkFling(c);
        EXPECT_TRUE(result.messages.isEmpty()) << result.line.toStdString();
    }
    for (const FlingCase& c : bigCircleCases()) {
        const FlingResult result = checkBigCircle(c);
        EXPECT_TRUE(result.messages.isEmpty()) << result.line.toStdString();
    }
    EXPECT_TRUE(PointingTracker::approachGating);
}

TEST(PointingSim, FlingGridStaysDarkWithFlingHandling)
{
    // The first flag chooses the full grid of 432 combinations or the reduced one of 24. The
    // counts are checked so that a shrunken grid cannot pass unnoticed.
    EXPECT_EQ(flingGrid(true).size(), 432u);
    EXPECT_EQ(flingGrid(false).size(), 24u);
    Collected out;
    EXPECT_EQ(runPointingFlingGrid(false, false, out.sink()), 0) << out.text();
    // With both flags false the summary is the only line; with both true, as in the next test, the
    // runs that lit come before it.
    ASSERT_EQ(out.lines.size(), 1);
    EXPECT_TRUE(out.lines.front().startsWith("  ✓ 冲过头修正的 24 种组合")) << out.text();
}

// The whole grid, as "--pointing-fling-grid" runs it: with fling recognition on nothing lights;
// the lines it prints are the runs that lit with recognition off, the rules before it existed.
TEST(PointingSim, TheFullFlingGridStaysDarkWithRecognitionOn)
{
    Collected out;
    EXPECT_EQ(runPointingFlingGrid(true, true, out.sink()), 0) << out.text();
    ASSERT_FALSE(out.lines.empty());
    const QString summary = out.lines.back();
    EXPECT_TRUE(summary.startsWith(
        "  ✓ 冲过头修正的 432 种组合，灵敏度 0.5 / 1 各亮了几种：认甩过来 0/0，不认（改动前） "))
        << summary.toStdString();
    // Everything but the closing summary is one lit run per line.
    const QStringList lit = out.lines.mid(0, out.lines.size() - 1);
    int litAtHalf = 0;
    int litAtOne = 0;
    for (const QString& line : lit) {
        EXPECT_TRUE(line.endsWith("：不认甩过来时亮了")) << line.toStdString();
        // The space before and the colon after the level make this match the whole field and not
        // part of another number.
        litAtHalf += line.contains(" 灵敏度 0.50：") ? 1 : 0;
        litAtOne += line.contains(" 灵敏度 1.00：") ? 1 : 0;
    }
    // Fails when a line names neither of the two levels, since it would then be missing from both
    // tallies.
    EXPECT_EQ(litAtHalf + litAtOne, lit.size());
    // The summary counts the same lightings as the lines say.
    EXPECT_TRUE(summary.endsWith(QStringLiteral("不认（改动前） %1/%2").arg(litAtHalf).arg(litAtOne)))
        << summary.toStdString();
    EXPECT_TRUE(PointingTracker::approachGating);
}

TEST(PointingSim, ShapesDirectlyAndThroughTheTracker)
{
    for (const ShapeCase& c : shapeCases()) {
        const ShapeResult result = checkShape(c);
        EXPECT_TRUE(result.messages.isEmpty()) << result.line.toStdString();
    }
    // Returns whether the action lines came out right, together with the text to show if they did
    // not.
    const auto [ok, line] = checkActionLines();
    EXPECT_TRUE(ok) << line.toStdString();
}

TEST(PointingSim, ScreenshotCrops)
{
    for (const CropCase& c : cropCases()) {
        const CropResult result = checkCrop(c);
        EXPECT_TRUE(result.messages.isEmpty()) << result.line.toStdString();
    }
    // The first pair fixes the element type, which lets the second be a plain braced list.
    for (const auto& [radius, speed] : {std::pair{120.0, 1.2}, {300.0, 0.7}}) {
        const CircleCrop result = checkCircleCrop(radius, speed, 1.0);
        // Whether the circle was recorded at all is checked apart from the messages, so that an
        // empty message list is not the only evidence.
        EXPECT_TRUE(result.recorded) << result.line.toStdString();
        EXPECT_TRUE(result.messages.isEmpty()) << result.line.toStdString();
    }
    EXPECT_TRUE(checkEarlyTrail().first);
}

TEST(PointingSim, PointerModeCases)
{
    for (const ModeCheckCase& c : pointerModeCases()) {
        const auto [ok, detail] = c.run();
        EXPECT_TRUE(ok) << c.name.toStdString() << "  " << detail.toStdString();
    }
    // The key goes down at 0 and is released at 0.6. The hold starts only at about 0.2, so a
    // shorter press would not reach the start.
    const DriveResult clean = driveHoldKey(PointerHoldKey::control, 0x800000, std::nullopt,
                                           {{'f', 0x40001, 0}, {'f', 0, 0.6}});
    // The start is printed with all the digits of the double, so its rounding is part of the
    // expected text. A change in how that time is computed can break this line without changing
    // the behaviour noticeably.
    EXPECT_EQ(driveText(clean), "(starts: [0.20000000000000004], ends: [0.6], cancels: [])");
}

TEST(PointingSimRun, MismatchTexts)
{
    // These runs are built by hand, each to break one rule. Here a gesture starts at 0.5 with no
    // lit span at all.
    LaserRun unlit;
    unlit.gestures.push_back({0.5, 0.7, 0.7, {}});
    EXPECT_EQ(pointingSimMismatches(unlit), "0.50 记了一次，这时激光笔没亮");

    LaserRun late;
    // The laser is lit at 0.5, but a recording has to start when the span does, at 0.4.
    late.lit.push_back({0.4, 1.0});
    late.gestures.push_back({0.5, 0.7, 0.7, {}});
    EXPECT_EQ(pointingSimMismatches(late), "记的开始 0.50 不是激光笔亮起的那一刻 0.40");

    LaserRun endsDark;
    endsDark.lit.push_back({0.4, 1.0});
    // The start agrees with the span, but the screenshot at 1.5 comes after the light went out at
    // 1.0.
    endsDark.gestures.push_back({0.4, 1.5, 1.5, {}});
    EXPECT_EQ(pointingSimMismatches(endsDark), "截图的那一刻 1.50 激光笔没亮着");

    LaserRun unrecorded;
    unrecorded.lit.push_back({0.4, 0.5});
    // The span ends at 0.5 and the cut comes at 0.6, too late to account for the missing
    // recording.
    unrecorded.cuts.push_back(0.6);
    EXPECT_EQ(pointingSimMismatches(unrecorded), "激光笔亮了 0.40-0.50，没记");
    // A cut exactly one simulation step after the last lit moment does account for it.
    unrecorded.cuts = {0.5 + kSimStep};
    EXPECT_FALSE(pointingSimMismatches(unrecorded)) << "cut short by a press";

    LaserRun twoInOne;
    twoInOne.lit.push_back({0.4, 1.0});
    // The second gesture starts at 0.7, inside the span but not at its beginning. That is
    // accepted, because the first one already starts with the light.
    twoInOne.gestures = {{0.4, 0.6, 0.6, {}}, {0.7, 0.9, 0.9, {}}};
    EXPECT_FALSE(pointingSimMismatches(twoInOne));
}

TEST(PointingSimRun, RunWithoutEventsEndsWithOneCutPastItsEnd)
{
    // The pointer rests at one point for the whole second and no events are given, so nothing
    // lights up and the only cut is the one that closes the run.
    const LaserRun run = simulateLaser([](double) { return QPointF(800, 500); }, {}, {}, 1.0, 0.5);
    ASSERT_EQ(run.cuts.size(), 1u);
    EXPECT_GT(run.cuts.front(), 1.0);
    EXPECT_LT(run.cuts.front(), 1.0 + kSimStep);
    EXPECT_EQ(pointingSimLitSpansText(run), "激光笔一帧都没亮");
    EXPECT_EQ(pointingSimRecordingsText(run), "没记");
}

TEST(PointingSimRun, ColumnsCountWideCharactersTwice)
{
    // 手抖 is two characters but four columns wide, so two spaces fill it up to six.
    EXPECT_EQ(padToColumn("手抖", 6), "手抖  ");
    // A text that already fills its column still gets one space, which keeps it apart from the
    // next.
    EXPECT_EQ(padToColumn("abcdef", 6), "abcdef ");
    EXPECT_EQ(fitCell("0.12").size(), 16);
    // A cell is cut as well as padded: the first 16 characters end at 1.5 and the zeros are
    // dropped.
    EXPECT_EQ(fitCell("0.95 ✓0.7s×2→1.50000"), "0.95 ✓0.7s×2→1.5");
}

TEST(PointingSimRun, JitterIsFixedBySeed)
{
    motion::Jitter a(0x5deece66d);
    motion::Jitter b(0x5deece66d);
    for (int i = 0; i < 100; ++i) {
        // The value is kept because a further call would move the generator on. Both generators
        // advance once per round and so stay in step.
        const double v = a.next();
        EXPECT_EQ(v, b.next());
        EXPECT_GE(v, -1);
        EXPECT_LT(v, 1);
    }
    // 25214903917 is 0x5deece66d in decimal, so a generator with this seed must begin with the
    // same value.
    motion::Jitter c(25214903917);
    EXPECT_EQ(c.next(), motion::Jitter(0x5deece66d).next());
}

TEST(PointingSim, WholeCommandPasses)
{
    Collected out;
    EXPECT_EQ(runPointingSim(out.sink()), 0) << out.text();
    // The status and the closing line are checked together, so the text a person reads agrees with
    // what a script sees.
    EXPECT_EQ(out.lines.last(), "全部通过");
}
