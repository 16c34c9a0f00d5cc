// The focus-decision corpus, in process and as the command prints it.
#include "diagnostics/paste/FocusDecisionCheck.h"

#include <QProcess>

#include <gtest/gtest.h>

using namespace quillon::diagnostics;

namespace {

TEST(FocusDecisionCheck, EveryCaseOfTheCorpusHolds)
{
    const std::vector<FocusCheckCase> cases = focusDecisionCases();
    // The loop below would pass on an empty corpus without checking anything.
    ASSERT_FALSE(cases.empty());
    for (const FocusCheckCase& each : cases)
        EXPECT_TRUE(each.passed) << each.line().toStdString();
}

TEST(FocusDecisionCheck, TheCommandPrintsOneMarkedLinePerCaseAndExitsZero)
{
    QProcess process;
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {QStringLiteral("--focus-decision-check")});
    ASSERT_TRUE(process.waitForFinished(30000));
    EXPECT_EQ(process.exitCode(), 0);
    const QStringList lines =
        QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    const std::vector<FocusCheckCase> cases = focusDecisionCases();
    // Asserted before the loop, because the index into the printed lines is also used for the
    // cases.
    ASSERT_EQ(lines.size(), qsizetype(cases.size()));
    // Comparing with line() position by position fixes the order as well as the wording, so the
    // command must print the same corpus that runs in process.
    for (qsizetype i = 0; i < lines.size(); ++i)
        EXPECT_EQ(lines.at(i), cases.at(std::size_t(i)).line());
    EXPECT_TRUE(lines.first().startsWith(QStringLiteral("✓ ")));
    EXPECT_TRUE(lines.first().contains(QStringLiteral(" → ")));
}

TEST(FocusDecisionCheck, AFailedCaseIsMarkedAndShowsWhatWasComputed)
{
    // Built by hand from a name, a computed answer and a failed flag, since the corpus itself is
    // expected to hold no failing case that could show the ✗ form.
    const FocusCheckCase failed{QStringLiteral("动作：unknown + 可以闭眼贴"),
                                QStringLiteral("card"), false};
    EXPECT_EQ(failed.line(), QStringLiteral("✗ 动作：unknown + 可以闭眼贴 → card"));
}

} // namespace
