// Each run mode gives back the status its command gives, and the entry ends the process with it
// (checked in a forked child).
#include "app/Entry.h"
#include "core/Executor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <thread>

using namespace quillon;
using namespace quillon::app;
using testing::ExitedWithCode;

namespace {

void runAndExit(const Switch& command)
{
    int argc = 1;
    char name[] = "quillon";
    char* argv[] = {name, nullptr};
    std::exit(runCommand(command, Arguments({"quillon"}), argc, argv));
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
    EXPECT_EXIT(runAndExit({.mode = RunMode::Sync, .run = [](const Arguments&) { return 5; }}),
                ExitedWithCode(0), "");
    EXPECT_EXIT(runAndExit({.mode = RunMode::Check, .run = [](const Arguments&) { return 1; }}),
                ExitedWithCode(1), "");
    EXPECT_EXIT(
        runAndExit({.mode = RunMode::SelfExiting, .run = [](const Arguments&) { return 3; }}),
        ExitedWithCode(3), "");
}

TEST(RunModeDeathTest, AsynchronousModesEndWithTheTasksStatus)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runAndExit({.mode = RunMode::RunLoopTask,
                            .run = [](const Arguments&) { return statusAfterAHop(4); }}),
                ExitedWithCode(4), "");
    EXPECT_EXIT(runAndExit({.mode = RunMode::RunLoopTask,
                            .onPool = true,
                            .run = [](const Arguments&) { return statusAfterAHop(6); }}),
                ExitedWithCode(6), "");
    const auto mainThread = std::this_thread::get_id();
    EXPECT_EXIT(
        runAndExit(
            {.mode = RunMode::PoolSemaphore,
             .run = [mainThread](const Arguments&) { return reportThreadThenFinish(mainThread); }}),
        ExitedWithCode(0), "");
}

TEST(RunModeDeathTest, ExitHandlersRunWhenACommandEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handler ran\n", stderr); });
            runAndExit({.mode = RunMode::SelfExiting, .run = [](const Arguments&) { return 0; }});
        },
        ExitedWithCode(0), "exit handler ran");
}

TEST(RunModeDeathTest, ACommandGetsTheArgumentsTheEntryParsed)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SwitchRegistry registry;
    registry.add({.name = "count-arguments", .run = [](const Arguments& arguments) {
                      return int(arguments.size()) * 10 + (arguments.useVocabulary() ? 1 : 0);
                  }});
    char name[] = "quillon", command[] = "count-arguments", flag[] = "--use-vocabulary",
         value[] = "x";
    char* argv[] = {name, command, flag, value, nullptr};
    EXPECT_EXIT(std::exit(runEntry(4, argv, registry)), ExitedWithCode(31), "");
}

// Work left running on the pool does not keep the process: the entry's teardown waits for it
// only up to its bound, and the status still comes through with exit handlers run. The command
// returns only once its work runs, which the teardown would otherwise drop unstarted.
TEST(RunModeDeathTest, ACommandThatLeavesAWorkerRunningEndsWithinTheBound)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    SwitchRegistry registry;
    registry.add({.name = "leave-a-worker", .run = [](const Arguments&) {
                      auto running = std::make_shared<std::promise<void>>();
                      std::future<void> started = running->get_future();
                      pool().post([running] {
                          std::fputs("the worker runs\n", stderr);
                          running->set_value();
                          while (true)
                              std::this_thread::sleep_for(std::chrono::milliseconds(10));
                      });
                      // A hang guard, not a timing rule.
                      started.wait_for(std::chrono::seconds(30));
                      return 7;
                  }});
    char name[] = "quillon", command[] = "leave-a-worker";
    char* argv[] = {name, command, nullptr};
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EXIT(
        {
            std::atexit([] { std::fputs("exit handler ran\n", stderr); });
            std::exit(runEntry(2, argv, registry));
        },
        ExitedWithCode(7), "the worker runs.*exit handler ran");
    // A hang guard, not a timing rule: the bound is a few seconds.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(30));
}
