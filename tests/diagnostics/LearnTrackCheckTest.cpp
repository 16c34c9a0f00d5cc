// The learned-word tracking check over the real learner, pill and vocabulary on the virtual
// clock: every case holds (its four minutes of waits cost nothing), a wrong expectation fails the
// run, and the trace lines come only with "-v".
#include "diagnostics/learning/LearnTrackCheck.h"

#include "core/VirtualTime.h"

#include <QCoreApplication>
#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

const QString kPasted = QStringLiteral("去看一下 ZJRM 的存档，看看 ZJRM 还有没有在替用户做决定");
const QString kFixed = QStringLiteral("去看一下 ZGLM 的存档，看看 ZGLM 还有没有在替用户做决定");

// One case that expects nothing although the edit is learned.
TrackCase wronglyExpectingNothing()
{
    return {QStringLiteral("改对了却说没加"),
            {{TrackStep::Kind::reset},
             {TrackStep::Kind::paste, kPasted},
             {TrackStep::Kind::type, kFixed},
             {.kind = TrackStep::Kind::wait, .seconds = 2.6}},
            {.kind = TrackExpectation::Kind::notice, .terms = QStringList()}};
}

} // namespace

// The cases carry their state from one to the next, so the table is one test.
TEST(LearnTrackCheck, EveryCaseHolds)
{
    VirtualTime time;
    TrackScene scene;
    ASSERT_EQ(learnTrackCases().size(), 50u);
    for (const TrackCase& trackCase : learnTrackCases()) {
        SCOPED_TRACE(trackCase.label.toStdString());
        runTrackSteps(scene, trackCase.steps);
        if (trackCase.onLinux) {
            // A difference named for this desktop is real: the case as written fails here.
            EXPECT_FALSE(judgeTrackCase(scene, trackCase.label, trackCase.expect).passed)
                << "now holds on Linux: " << trackCase.onLinux->reason;
        }
        const RowOutcome outcome = judgeTrackCase(scene, trackCase);
        EXPECT_TRUE(outcome.passed) << outcome.line.toStdString();
        EXPECT_TRUE(outcome.line.startsWith(u"✓ " + trackCase.label));
        runTrackSteps(scene, trackCase.afterwards);
    }
}

TEST(LearnTrackCheck, TheRunPrintsEveryCaseAndAllAsExpected)
{
    VirtualTime time;
    QStringList lines;
    const int status =
        runLearnTrackCheck(learnTrackCases(), [&](const QString& line) { lines.append(line); });
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 51);
    EXPECT_EQ(lines.last(), u"全部符合预期");
    EXPECT_FALSE(QDir(privateTempRoot() + u"/quillon-track-record-" +
                      QString::number(QCoreApplication::applicationPid()))
                     .exists());
}

TEST(LearnTrackCheck, OneWrongExpectationFailsTheRun)
{
    VirtualTime time;
    QStringList lines;
    const int status = runLearnTrackCheck({wronglyExpectingNothing()},
                                          [&](const QString& line) { lines.append(line); });
    EXPECT_EQ(status, 1);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_EQ(lines.last(), u"1 个不符合预期");
    EXPECT_TRUE(lines.first().startsWith(u"✗ 改对了却说没加  提示: "))
        << lines.first().toStdString();
    EXPECT_TRUE(lines.first().endsWith(u"  （预期 提示: 无 词表: []）"))
        << lines.first().toStdString();
}

// A case that judges itself prints the mark, the label and the items it gives, nothing more.
TEST(LearnTrackCheck, AnOwnVerdictLinePrintsOnlyItsItems)
{
    VirtualTime time;
    TrackScene scene;
    const struct
    {
        bool passed;
        QString items;
        QString line;
    } cases[] = {
        {true, {}, QStringLiteral("✓ 自己判的")},
        {false, {}, QStringLiteral("✗ 自己判的")},
        {true, QStringLiteral(" 按钮: 加入"), QStringLiteral("✓ 自己判的  按钮: 加入")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const TrackExpectation expect{.kind = TrackExpectation::Kind::verdict,
                                      .verdict = [&c](TrackScene&) {
                                          return TrackExpectation::Verdict{c.passed, c.items};
                                      }};
        const RowOutcome outcome = judgeTrackCase(scene, QStringLiteral("自己判的"), expect);
        EXPECT_EQ(outcome.passed, c.passed);
        EXPECT_EQ(outcome.line.toStdString(), c.line.toStdString());
    }
}

TEST(LearnTrackCheck, TraceLinesComeOnlyWhenAsked)
{
    VirtualTime time;
    for (const TraceLines trace : {TraceLines::off, TraceLines::printed}) {
        QStringList lines;
        runLearnTrackCheck(
            {wronglyExpectingNothing()}, [&](const QString& line) { lines.append(line); }, trace);
        const qsizetype traced = std::count_if(lines.begin(), lines.end(), [](const QString& line) {
            return line.startsWith(u"    · ");
        });
        EXPECT_EQ(traced > 0, trace == TraceLines::printed) << traced;
    }
}
