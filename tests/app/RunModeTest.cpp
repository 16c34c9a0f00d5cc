// Each run mode ends the process with the status its command gives (checked in a forked child).
#include "app/Entry.h"
#include "core/Executor.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

using namespace quillon;
using namespace quillon::app;
using testing::ExitedWithCode;

namespace {

void runAndExit(Switch command)
{
    int argc = 1;
    char name[] = "quillon";
    char* argv[] = {name, nullptr};
    runCommand(command, argc, argv);
}

Task<int> statusAfterAHop(int status)
{
    co_await after(Seconds(0.01));
    co_return status;
}

Task<int> reportThreadThenFinish(std::thread::id mainThread)
{
    // The entry's main thread is blocked meanwhile: this must run elsewhere.
    if (std::this_thread::get_id() == mainThread)
        std::_Exit(9);
    co_return 0;
}

} // namespace

TEST(RunModeDeathTest, SynchronousModes)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runAndExit({.mode = RunMode::Sync, .run = [] { return 5; }}), ExitedWithCode(0),
                "");
    EXPECT_EXIT(runAndExit({.mode = RunMode::Check, .run = [] { return 1; }}), ExitedWithCode(1),
                "");
    EXPECT_EXIT(runAndExit({.mode = RunMode::SelfExiting, .run = [] { return 3; }}),
                ExitedWithCode(3), "");
}

TEST(RunModeDeathTest, AsynchronousModesEndWithTheTasksStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        runAndExit({.mode = RunMode::RunLoopTask, .runAsync = [] { return statusAfterAHop(4); }}),
        ExitedWithCode(4), "");
    EXPECT_EXIT(runAndExit({.mode = RunMode::RunLoopTask,
                            .onPool = true,
                            .runAsync = [] { return statusAfterAHop(6); }}),
                ExitedWithCode(6), "");
    const auto mainThread = std::this_thread::get_id();
    EXPECT_EXIT(
        runAndExit({.mode = RunMode::PoolSemaphore,
                    .runAsync = [mainThread] { return reportThreadThenFinish(mainThread); }}),
        ExitedWithCode(0), "");
}

TEST(RunModeDeathTest, ExitHandlersRunWhenACommandEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handler ran\n", stderr); });
            runAndExit({.mode = RunMode::SelfExiting, .run = [] { return 0; }});
        },
        ExitedWithCode(0), "exit handler ran");
}
