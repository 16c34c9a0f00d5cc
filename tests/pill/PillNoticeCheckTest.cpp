/*
 * Runs the pill notice check against a real controller, with its waits turned into steps of
 * virtual time, and judges it by exit status and printed report.
 */
#include "diagnostics/interface/PillNoticeCheck.h"

#include "core/VirtualTime.h"
#include "services/L.h"

#include <gtest/gtest.h>

namespace quillon::diagnostics {
namespace {

TEST(PillNoticeCheck, EveryCaseHoldsInVirtualTime)
{
    LocalisationHooks localisation;
    VirtualTime time;
    auto pill = pill::PillController::make();
    ::testing::internal::CaptureStdout();
    const int status =
        runPillNoticeCheck(*pill, [&time](double seconds) { time.advance(seconds); });
    const std::string output = ::testing::internal::GetCapturedStdout();
    // Capture has ended by now, so a failure can print the whole report.
    EXPECT_EQ(status, 0) << output;
    EXPECT_NE(output.find("全部通过"), std::string::npos) << output;
    EXPECT_EQ(output.find("✗"), std::string::npos) << output;
}

} // namespace
} // namespace quillon::diagnostics
