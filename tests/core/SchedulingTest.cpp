// Timers, delayed work and coroutines in virtual time.
#include "core/Deadline.h"
#include "core/Generation.h"
#include "core/Timer.h"
#include "core/VirtualTime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace quillon;
using namespace std::chrono_literals;

namespace {

Task<int> valueAfter(double seconds, int value)
{
    co_await after(Seconds(seconds));
    co_return value;
}

Task<int> cancellableWork(double seconds, bool* sawCancel)
{
    for (double waited = 0; waited < seconds; waited += 0.1) {
        co_await after(0.1s);
        if ((co_await currentCancelToken()).isCancelled()) {
            *sawCancel = true;
            co_return -1;
        }
    }
    co_return 7;
}

template<typename T> Task<void> storeInto(Task<T> task, std::optional<T>* out, double* at)
{
    *out = co_await task;
    *at = currentClock().uptime();
}

} // namespace

TEST(VirtualTime, RunsWorkInOrderOfVirtualTimeThenPosting)
{
    VirtualTime time;
    std::vector<std::string> log;
    SerialQueue queue("quillon.test");
    mainExecutor().postAfter(2s, [&] { log.push_back("main@2"); });
    queue.postAfter(1s, [&] { log.push_back("queue@1"); });
    pool().post([&] { log.push_back("pool@0"); });
    queue.postAfter(1s, [&] { log.push_back("queue@1 second"); });

    time.advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"pool@0"}));
    time.advance(2);
    EXPECT_EQ(log, (std::vector<std::string>{"pool@0", "queue@1", "queue@1 second", "main@2"}));
    EXPECT_DOUBLE_EQ(time.now(), 2.5);
}

TEST(VirtualTime, WorkRunsOnItsOwnExecutor)
{
    VirtualTime time;
    SerialQueue queue("quillon.labelled");
    std::string seen;
    queue.post([&] { seen = Executor::current().label(); });
    time.runPending();
    EXPECT_EQ(seen, "quillon.labelled");
}

TEST(VirtualTime, WorkOfADestroyedQueueNeverRuns)
{
    VirtualTime time;
    bool ran = false;
    {
        SerialQueue queue("quillon.shortlived");
        queue.postAfter(1s, [&] { ran = true; });
    }
    time.advance(2);
    EXPECT_FALSE(ran);
}

TEST(Timers, OneShotFiresOnceAndCancelStopsIt)
{
    VirtualTime time;
    int fired = 0;
    int cancelledFired = 0;
    Timer once = Timer::once(mainExecutor(), 0.15s, [&] { ++fired; });
    Timer cancelled = Timer::once(mainExecutor(), 0.15s, [&] { ++cancelledFired; });
    cancelled.cancel();
    time.advance(0.1);
    EXPECT_EQ(fired, 0);
    EXPECT_TRUE(once.isActive());
    time.advance(1);
    EXPECT_EQ(fired, 1);
    EXPECT_EQ(cancelledFired, 0);
    EXPECT_FALSE(once.isActive());
}

TEST(Timers, RepeatingFiresEachIntervalUntilDestroyed)
{
    VirtualTime time;
    int ticks = 0;
    {
        Timer tick = Timer::repeating(mainExecutor(), 0.7s, [&] { ++ticks; });
        time.advance(2.1);
        EXPECT_EQ(ticks, 3);
    }
    time.advance(5);
    EXPECT_EQ(ticks, 3);
}

TEST(Coroutines, AfterResumesAtTheVirtualDelay)
{
    VirtualTime time;
    std::optional<int> value;
    double at = -1;
    spawn(mainExecutor(), storeInto(valueAfter(1.5, 42), &value, &at));
    time.advance(1.4);
    EXPECT_FALSE(value);
    time.advance(0.2);
    ASSERT_TRUE(value);
    EXPECT_EQ(*value, 42);
    EXPECT_DOUBLE_EQ(at, 1.5);
}

TEST(Coroutines, ExceptionsReachTheAwaiter)
{
    VirtualTime time;
    auto failing = []() -> Task<int> {
        co_await after(0.1s);
        throw std::runtime_error("boom");
    };
    auto catching = [](Task<int> task, std::string* message) -> Task<void> {
        try {
            co_await task;
        } catch (const std::exception& error) {
            *message = error.what();
        }
    };
    std::string message;
    spawn(mainExecutor(), catching(failing(), &message));
    time.advance(1);
    EXPECT_EQ(message, "boom");
}

TEST(Deadline, ValueFirstWins)
{
    VirtualTime time;
    std::optional<std::optional<int>> result;
    double at = -1;
    spawn(mainExecutor(), storeInto(withDeadline(5, valueAfter(1, 3)), &result, &at));
    time.advance(10);
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, std::optional<int>(3));
    EXPECT_DOUBLE_EQ(at, 1);
}

TEST(Deadline, TimeoutFirstWinsAndCancelsTheWork)
{
    VirtualTime time;
    bool sawCancel = false;
    std::optional<std::optional<int>> result;
    double at = -1;
    spawn(mainExecutor(),
          storeInto(withDeadline(0.55, cancellableWork(10, &sawCancel)), &result, &at));
    time.advance(20);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->has_value());
    EXPECT_DOUBLE_EQ(at, 0.55);
    EXPECT_TRUE(sawCancel);
}

TEST(Deadline, NegativeLimitCountsAsZeroAndOptionalValueStaysDistinct)
{
    VirtualTime time;
    std::optional<std::optional<int>> late;
    double at = -1;
    spawn(mainExecutor(), storeInto(withDeadline(-3, valueAfter(0.01, 1)), &late, &at));
    time.advance(1);
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->has_value());

    auto none = []() -> Task<std::optional<int>> { co_return std::nullopt; };
    std::optional<std::optional<std::optional<int>>> inner;
    spawn(mainExecutor(), storeInto(withDeadline(1, none()), &inner, &at));
    time.advance(2);
    ASSERT_TRUE(inner);
    ASSERT_TRUE(inner->has_value()); // finished in time, with no value inside
    EXPECT_FALSE(inner->value().has_value());
}

TEST(Generation, StaleCallbackNeverRuns)
{
    VirtualTime time;
    Generation generation;
    int ran = 0;
    mainExecutor().postAfter(1s, generation.guard([&] { ++ran; }));
    generation.advance();
    mainExecutor().postAfter(1s, generation.guard([&] { ran += 10; }));
    time.advance(2);
    EXPECT_EQ(ran, 10);
}

TEST(Cancellation, ChildTokensFollowTheirParentOnly)
{
    const CancelToken parent;
    const CancelToken first = parent.child();
    const CancelToken second = parent.child();
    first.cancel();
    EXPECT_TRUE(first.isCancelled());
    EXPECT_FALSE(second.isCancelled());
    EXPECT_FALSE(parent.isCancelled());
    parent.cancel();
    EXPECT_TRUE(second.isCancelled());
    EXPECT_TRUE(second.child().isCancelled());
}
