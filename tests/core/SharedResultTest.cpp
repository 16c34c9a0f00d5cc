// A shared result: a cancelled waiter ends at once instead of staying suspended; code that cannot
// suspend waits until a deadline, in virtual time on the program's clock.
#include "core/SharedResult.h"

#include <gtest/gtest.h>

#include <optional>
#include <stdexcept>

using namespace quillon;

namespace {

// How far a blocking wait moves virtual time between two looks at the result, and a little.
constexpr double kOneStep = 0.011;

// Where a wait for the result ended: its value, or a Cancelled caught at that virtual time.
struct WaitEnd
{
    std::optional<int> value;
    double cancelledAt = -1;
};

Task<void> awaitInto(std::shared_ptr<SharedResult<int>> result, WaitEnd* end)
{
    try {
        end->value = co_await result->wait();
    } catch (const Cancelled&) {
        end->cancelledAt = currentClock().uptime();
    }
}

} // namespace

TEST(SharedResultWait, ACancelledWaiterEndsAtOnceAndTheOthersStillGetTheValue)
{
    enum class When { beforeWaiting, whileWaiting };
    for (const When when : {When::beforeWaiting, When::whileWaiting}) {
        SCOPED_TRACE(when == When::beforeWaiting ? "cancelled before waiting"
                                                 : "cancelled while waiting");
        VirtualTime time;
        auto result = std::make_shared<SharedResult<int>>();
        const CancelToken token;
        WaitEnd cancelled;
        WaitEnd kept;
        if (when == When::beforeWaiting)
            token.cancel();
        spawn(mainExecutor(), awaitInto(result, &cancelled), token);
        spawn(mainExecutor(), awaitInto(result, &kept));
        time.advance(2);
        if (when == When::whileWaiting)
            token.cancel();
        time.runPending();
        EXPECT_DOUBLE_EQ(cancelled.cancelledAt, when == When::beforeWaiting ? 0 : 2);
        result->succeed(7);
        time.advance(1);
        EXPECT_FALSE(cancelled.value);
        EXPECT_EQ(kept.value, 7);
    }
}

TEST(SharedResultWait, ACancellationAfterTheValueChangesNothing)
{
    VirtualTime time;
    auto result = std::make_shared<SharedResult<int>>();
    const CancelToken token;
    WaitEnd end;
    spawn(mainExecutor(), awaitInto(result, &end), token);
    time.runPending();
    result->succeed(3);
    token.cancel(); // before the waiter's resumption has run
    time.runPending();
    EXPECT_EQ(end.value, 3);
    EXPECT_DOUBLE_EQ(end.cancelledAt, -1);
}

TEST(SharedResultWaitUntil, TheValueOnceWorkSettlesItOrNothingAtTheDeadline)
{
    struct Case
    {
        const char* label;
        double settledAfter; // virtual seconds after the wait begins
        double deadline;     // likewise
        std::optional<int> expected;
        double endsAt; // where the clock stands when the wait returns, within one step
    };
    const Case cases[] = {
        {"settled now", 0, 1, 5, 0},
        {"settled before the deadline", 0.5, 1, 5, 0.5},
        {"settled after the deadline", 2, 1, std::nullopt, 1},
        {"a deadline already passed", 0.5, -1, std::nullopt, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        VirtualTime time;
        auto result = std::make_shared<SharedResult<int>>();
        pool().postAfter(Seconds(c.settledAfter), [result] { result->succeed(5); });
        EXPECT_EQ(result->waitUntil(c.deadline), c.expected);
        EXPECT_NEAR(time.now(), c.endsAt, kOneStep);
    }
}

TEST(SharedResultWaitUntil, ASettledResultIsGivenWhateverTheDeadlineAndErrorsComeThrough)
{
    VirtualTime time;
    SharedResult<int> value;
    value.succeed(4);
    EXPECT_EQ(value.waitUntil(-5), 4);
    SharedResult<void> failed;
    failed.fail(std::make_exception_ptr(std::runtime_error("read failed")));
    EXPECT_THROW(failed.waitUntil(10), std::runtime_error);
    EXPECT_DOUBLE_EQ(time.now(), 0);
}
