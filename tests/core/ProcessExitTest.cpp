// The exit work runs however the process ends normally; the end without static teardown skips
// the destructors of static objects but keeps the status and the exit work.
#include "core/ProcessExit.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace quillon {
namespace {

struct LoudStatic
{
    ~LoudStatic() { std::fputs("static destroyed\n", stderr); }
};

void useLoudStatic()
{
    static LoudStatic loud;
    (void)loud;
}

void noteExitWork()
{
    useLoudStatic();
    atProcessExit([] { std::fputs("first work\n", stderr); });
    atProcessExit([] { std::fputs("later work\n", stderr); });
}

TEST(ProcessExitDeathTest, ExitWorkRunsLaterFirstAndStaticsOnlyOnAnOrdinaryExit)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            noteExitWork();
            std::exit(4);
        },
        ::testing::ExitedWithCode(4), "later work\nfirst work\nstatic destroyed\n");
    EXPECT_EXIT(
        {
            noteExitWork();
            exitWithoutStaticTeardown(5);
        },
        ::testing::ExitedWithCode(5), "^later work\nfirst work\n$");
}

} // namespace
} // namespace quillon
