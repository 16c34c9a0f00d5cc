// The diagnostics' wait on the main loop, in virtual time: work posted to the main executor runs
// meanwhile, and the wait ends soon after what it waits for holds, or at its limit.
#include "diagnostics/support/MainLoopRun.h"

#include "core/Executor.h"
#include "core/VirtualTime.h"

#include <gtest/gtest.h>

namespace quillon::diagnostics {
namespace {

// One look of the wait's, and a hair for the sums of its steps.
constexpr double kLookTolerance = 0.021;

TEST(MainLoopRun, AWaitEndsWhenItsConditionHoldsOrAtItsLimit)
{
    const struct
    {
        const char* name;
        double holdsAfter;
        double limit;
        bool held;
        double waited;
    } cases[] = {
        {"holds in time", 1.0, 3.0, true, 1.0},
        {"holds only after the limit", 5.0, 3.0, false, 3.0},
        {"holds already", 0.0, 3.0, true, 0.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime time;
        bool holds = c.holdsAfter == 0;
        mainExecutor().postAfter(Seconds(c.holdsAfter), [&holds] { holds = true; });
        const double start = time.now();
        EXPECT_EQ(runMainLoopUntil([&holds] { return holds; }, c.limit), c.held);
        EXPECT_NEAR(time.now() - start, c.waited, kLookTolerance);
    }
}

} // namespace
} // namespace quillon::diagnostics
