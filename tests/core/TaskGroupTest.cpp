// The task group and its two ways of waiting, in virtual time.
#include "core/TaskGroup.h"
#include "core/VirtualTime.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

using namespace quillon;

namespace {

// One child's script and what became of it.
struct Child
{
    // The first two fields are the script, so `{1.0, true}` fails after one virtual second; play()
    // writes the other two.
    double seconds = 0;
    bool fails = false;
    bool cancelled = false;
    bool ended = false;
};

Task<int> play(Child* child, int value)
{
    try {
        co_await after(Seconds(child->seconds));
    } catch (const Cancelled&) {
        child->cancelled = true;
        child->ended = true;
        // The flags are set first and the exception is then passed on, so the group sees a
        // cancelled child and the test can still read what happened.
        throw;
    }
    // Set before the failure is thrown, so `ended` is true for a value, an error and a
    // cancellation alike.
    child->ended = true;
    if (child->fails)
        throw std::runtime_error("child " + std::to_string(value) + " failed");
    co_return value;
}

std::vector<Task<int>> playAll(std::vector<Child>& children)
{
    // The tasks hold pointers into `children`, so the vector must not grow or go away while they
    // run. The index serves as the child's value and as the number in its error text.
    std::vector<Task<int>> tasks;
    for (std::size_t i = 0; i < children.size(); ++i)
        tasks.push_back(play(&children[i], static_cast<int>(i)));
    return tasks;
}

// What a waited-for task gave, and when.
template<typename T> struct Ending
{
    std::optional<T> value;
    std::vector<std::string> errors;
    bool cancelled = false;
    double at = -1;
};

template<typename T> Task<void> capture(Task<T> task, Ending<T>* ending)
{
    try {
        ending->value.emplace(co_await task);
    } catch (const GroupErrors& all) {
        // A group's errors are held as exception pointers, whose text can be read only by throwing
        // each one again; their order is kept.
        for (const std::exception_ptr& error : all.errors) {
            try {
                std::rethrow_exception(error);
            } catch (const std::exception& each) {
                ending->errors.push_back(each.what());
            }
        }
    } catch (const Cancelled&) {
        ending->cancelled = true;
    } catch (const std::exception& error) {
        ending->errors.push_back(error.what());
    }
    // Reached after each handled ending, so `at` tells when the wait ended even if there is no
    // value.
    ending->at = currentClock().uptime();
}

} // namespace

TEST(FirstOf, TheFirstValueWinsAndTheLosersAreCancelledAndAwaited)
{
    VirtualTime time;
    std::vector<Child> children{{3.0}, {1.0}, {5.0}};
    Ending<int> ending;
    spawn(mainExecutor(), capture(firstOf(playAll(children)), &ending));
    time.advance(10);
    EXPECT_EQ(ending.value, std::optional<int>(1));
    EXPECT_DOUBLE_EQ(ending.at, 1); // the losers stop at once when cancelled
    EXPECT_TRUE(children[0].cancelled);
    EXPECT_FALSE(children[1].cancelled);
    EXPECT_TRUE(children[2].cancelled);
    EXPECT_TRUE(children[0].ended && children[2].ended);
}

TEST(FirstOf, FailuresAreSkippedUntilEveryTaskFailed)
{
    VirtualTime time;
    {
        // Child 0 fails at 1, before child 1 gives its value at 2: the failure must not end the
        // wait.
        std::vector<Child> children{{1.0, true}, {2.0}};
        Ending<int> ending;
        spawn(mainExecutor(), capture(firstOf(playAll(children)), &ending));
        time.advance(10);
        EXPECT_EQ(ending.value, std::optional<int>(1));
    }
    {
        // Child 1 fails at 1 and child 0 at 2, so the error reported is the first in time and not
        // the first in the list.
        std::vector<Child> children{{2.0, true}, {1.0, true}};
        Ending<int> ending;
        spawn(mainExecutor(), capture(firstOf(playAll(children)), &ending));
        time.advance(10);
        EXPECT_EQ(ending.errors, std::vector<std::string>{"child 1 failed"}); // first to fail
    }
}

TEST(FirstOf, CancellingTheCallerCancelsEveryTask)
{
    VirtualTime time;
    std::vector<Child> children{{3.0}, {4.0}};
    const CancelToken caller;
    Ending<int> ending;
    spawn(mainExecutor(), capture(firstOf(playAll(children)), &ending), caller);
    time.advance(1);
    caller.cancel();
    // The clock stays at 1, so the children must end through the cancellation and not by reaching
    // 3 and 4.
    time.advance(0);
    // The children ended as cancelled, and so did the wait for them.
    EXPECT_TRUE(children[0].cancelled && children[1].cancelled);
    EXPECT_TRUE(ending.cancelled);
    EXPECT_DOUBLE_EQ(ending.at, 1);
}

TEST(AllOf, ValuesComeInTheOrderGiven)
{
    VirtualTime time;
    std::vector<Child> children{{3.0}, {1.0}, {2.0}};
    Ending<std::vector<int>> ending;
    spawn(mainExecutor(), capture(allOf(playAll(children)), &ending));
    time.advance(10);
    // The tasks finish in the order 1, 2, 0, yet the values stand by position; the wait lasts as
    // long as the slowest, 3 s.
    EXPECT_EQ(ending.value, (std::vector<int>{0, 1, 2}));
    EXPECT_DOUBLE_EQ(ending.at, 3);
}

TEST(AllOf, EveryErrorIsCollectedAndNoTaskIsStoppedByAnother)
{
    VirtualTime time;
    std::vector<Child> children{{3.0, true}, {1.0, true}, {2.0}};
    Ending<std::vector<int>> ending;
    spawn(mainExecutor(), capture(allOf(playAll(children)), &ending));
    time.advance(10);
    EXPECT_FALSE(ending.value);
    // Child 1 fails at 1 and child 0 only at 3, yet the errors stand in the order of the tasks.
    // Child 2 runs on to its end at 2, after the first failure.
    EXPECT_EQ(ending.errors, (std::vector<std::string>{"child 0 failed", "child 1 failed"}));
    EXPECT_FALSE(children[2].cancelled);
    EXPECT_TRUE(children[2].ended);
    EXPECT_DOUBLE_EQ(ending.at, 3);
}

TEST(TaskGroup, TimersReportTheirOwnOutcomeAndEndAtOnceWhenCancelled)
{
    VirtualTime time;
    Child slow{5.0};
    std::vector<std::pair<TaskGroup<int>::Kind, double>> seen;
    double endedAt = -1;
    // The coroutine works on captures, so the lambda object must live until the group has ended.
    auto owner = [&]() -> Task<void> {
        TaskGroup<int> group = co_await TaskGroup<int>::begin();
        group.add(play(&slow, 7));
        group.addTimer(1);
        // The timer at 1 comes before the child's 5 s, so next() gives the timer first.
        GroupOutcome<int> first = co_await group.next();
        seen.push_back({first.kind, currentClock().uptime()});
        // Armed only to be cancelled at once; left alone it would fire at 11, inside the 20 s that
        // the test runs.
        group.addTimer(10);
        group.cancelAll();
        GroupOutcome<int> second = co_await group.next();
        seen.push_back({second.kind, currentClock().uptime()});
        // The group is waited for until nothing in it is left running; `endedAt` at 1 shows that
        // neither the child's 5 s nor the timer's 10 s was sat out.
        co_await group.ended();
        endedAt = currentClock().uptime();
    };
    spawn(mainExecutor(), owner());
    time.advance(20);
    using Kind = TaskGroup<int>::Kind;
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0], std::make_pair(Kind::TimerFired, 1.0));
    // The cancelled child still reports how it ended (as cancelled); the cancelled timer reports
    // nothing.
    EXPECT_EQ(seen[1], std::make_pair(Kind::Error, 1.0));
    EXPECT_TRUE(slow.cancelled);
    EXPECT_DOUBLE_EQ(endedAt, 1);
}
