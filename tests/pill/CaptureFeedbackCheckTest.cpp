/*
 * Runs two diagnostics against a real pill and judges them by their exit status and printed
 * report. The feedback check receives its way of waiting as a function, so a test can let virtual
 * time pass or hold it still. The bench takes only the pill and must leave it idle.
 */
#include "diagnostics/interface/CaptureFeedbackCheck.h"
#include "diagnostics/interface/CaptureBench.h"

#include "core/VirtualTime.h"
#include "services/L.h"

#include <gtest/gtest.h>

namespace quillon::diagnostics {
namespace {

// The whole check in virtual time, in both interface languages (the Chinese run adds the
// corner-bracket cases).
TEST(CaptureFeedbackCheck, EveryCaseHoldsInVirtualTime)
{
    for (const char* language : {"en", "zh-Hans"}) {
        SCOPED_TRACE(language);
        LocalisationHooks localisation;
        localisation.preferredLanguages = QStringList{language};
        VirtualTime time;
        auto pill = pill::PillController::make();
        ::testing::internal::CaptureStdout();
        // The check waits by calling this function, which moves the virtual clock that the pill's
        // timers follow, so no real time is spent.
        const int status = runCaptureFeedbackCheck(
            *pill, [&time](double seconds) { time.advance(seconds); }, {.recordings = 300});
        const std::string output = ::testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 0) << output;
        // The report's summary is in Chinese in both runs. The interface language changes the
        // captions under test, not this line.
        EXPECT_NE(output.find("全部通过"), std::string::npos) << output;
        EXPECT_EQ(output.find("✗"), std::string::npos) << output;
        if (QString(language) == "zh-Hans") {
            EXPECT_NE(output.find("中文：“点击「提交」”"), std::string::npos) << output;
        }
    }
}

// The caption must collapse on the pill's own timer: without time passing the check fails.
TEST(CaptureFeedbackCheck, ACaptionThatNeverCollapsesFails)
{
    LocalisationHooks localisation;
    localisation.preferredLanguages = QStringList{"en"};
    VirtualTime time;
    auto pill = pill::PillController::make();
    ::testing::internal::CaptureStdout();
    // The waiting function does nothing, so the caption's timer cannot fire and the check must
    // report the failed collapse with status 1.
    const int status = runCaptureFeedbackCheck(*pill, [](double) {}, {.recordings = 1});
    const std::string output = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 1);
    EXPECT_NE(output.find("✗ 约 1.5 秒后收起"), std::string::npos) << output;
}

} // namespace
} // namespace quillon::diagnostics

namespace quillon::diagnostics {
namespace {

TEST(CaptureBench, OneLinePerActionCountWithTheHourOfMoves)
{
    auto pill = pill::PillController::make();
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(runCaptureBench(*pill), 0);
    const QStringList lines = QString::fromStdString(::testing::internal::GetCapturedStdout())
                                  .split('\n', Qt::SkipEmptyParts);
    // The lines are indexed below, so a wrong count has to stop the test here.
    ASSERT_EQ(lines.size(), 3) << lines.join('\n').toStdString();
    // Each total is the number of actions plus 36000 moves: 100 gives 36100, 300 gives 36300 and
    // 1000 gives 37000.
    EXPECT_TRUE(lines[0].startsWith("100 个操作、36100 条事件："));
    EXPECT_TRUE(lines[1].startsWith("300 个操作、36300 条事件："));
    EXPECT_TRUE(lines[2].startsWith("1000 个操作、37000 条事件："));
    EXPECT_EQ(pill->model().phase, pill::PillPhase::idle());
}

} // namespace
} // namespace quillon::diagnostics
