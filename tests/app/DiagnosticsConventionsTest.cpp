#include "diagnostics/support/Arguments.h"
#include "diagnostics/support/CaseReport.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::diagnostics;

TEST(DiagnosticConventions, NumericArgumentTable)
{
    struct Case
    {
        QStringList arguments;
        std::optional<double> press;
    } cases[] = {
        {{"q", "--copy", "/s", "--press", "2.5"}, 2.5},
        {{"q", "--copy", "/s", "--press"}, std::nullopt},
        {{"q", "--copy", "/s", "--press", "soon"}, std::nullopt},
        {{"q", "--copy", "/s", "--press", " 2.5"}, std::nullopt},
        {{"q", "--copy", "/s", "--press", ""}, std::nullopt},
        {{"q", "--copy", "/s", "--press", "2.5s"}, std::nullopt},
        {{"q", "--copy", "/s", "--press", "-1e1", "--press", "9"}, -10},
        {{"q", "--copy", "/s"}, std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Arguments(c.arguments).numericOption("--press"), c.press)
            << c.arguments.join(' ').toStdString();
    }
    const Arguments liveTest({"q", "--live-test", "/p", "12"});
    EXPECT_EQ(liveTest.numericArgument(2), 12.0);
    EXPECT_EQ(liveTest.numericArgument(3), std::nullopt);
}

TEST(DiagnosticConventions, CaseLinesAndSummary)
{
    int failures = 0;
    testing::internal::CaptureStdout();
    printCase(true, "一", failures);
    printCase(false, "二", failures);
    printCase(false, "三", failures);
    const int status = finishCases(failures);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "✓ 一\n✗ 二\n✗ 三\n2 项没通过\n");
    EXPECT_EQ(status, 1);
    EXPECT_EQ(summaryLine(0), QStringLiteral("全部通过"));

    bool failed = false;
    testing::internal::CaptureStdout();
    reportCase(true, "ok", failed);
    EXPECT_FALSE(failed);
    reportCase(false, "bad", failed);
    EXPECT_TRUE(failed);
    testing::internal::GetCapturedStdout();
}

TEST(DiagnosticConventions, ListsAndFocusProbeText)
{
    EXPECT_EQ(quotedList({"a", "b c"}), QStringLiteral("[\"a\", \"b c\"]"));
    EXPECT_EQ(quotedList({}), QStringLiteral("[]"));
    EXPECT_EQ(focusProbeText(InputFocusState::unknown, "no-element"),
              QStringLiteral("unknown(no-element)"));
    EXPECT_EQ(focusProbeText(InputFocusState::notInput, "role", QString("AXButton")),
              QStringLiteral("not_input(role AXButton)"));
}
