// Timers, delayed work and coroutines in virtual time.
#include "core/Deadline.h"
#include "core/Generation.h"
#include "core/Timer.h"
#include "core/VirtualTime.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include <string>
#include <thread>
#include <vector>

using namespace quillon;
using namespace std::chrono_literals;

namespace {

// The wait runs on the virtual clock, and a cancellation during it is thrown out of the co_await,
// so `value` is returned only when the whole delay has passed.
Task<int> valueAfter(double seconds, int value)
{
    co_await after(Seconds(seconds));
    co_return value;
}

Task<int> cancellableWork(double seconds, bool* sawCancel)
{
    // `waited` counts the steps taken and does not read the clock; with `seconds` at 10 the loop
    // makes about a hundred waits, each of them a point where a cancellation can arrive.
    for (double waited = 0; waited < seconds; waited += 0.1) {
        try {
            co_await after(0.1s);
        } catch (const Cancelled&) {
            *sawCancel = true;
            // Rethrown so that the task itself ends as cancelled. If it were swallowed, the loop
            // would go on and the awaiter could be given 7 for work that was called off.
            throw;
        }
    }
    co_return 7;
}

// Polls a condition that never comes true, as a wait for another thread's answer does; stops
// by itself after `giveUp` polls so that a loop that spins ends the test instead of hanging it.
Task<int> pollForever(int* polls, int giveUp)
{
    // The count lives with the test and not in the coroutine, so it can still be read after a
    // deadline has ended the task.
    while (*polls < giveUp) {
        ++*polls;
        co_await after(0.1s);
    }
    co_return 0;
}

// Where a task's wait ended: its value, or a Cancelled caught at that virtual time.
Task<void> catchCancelled(Task<int> task, std::optional<int>* value, double* cancelledAt)
{
    // Only Cancelled is caught; another exception leaves this task as it came. On a cancellation
    // the assignment never happens, so `*value` keeps what it held before.
    try {
        *value = co_await task;
    } catch (const Cancelled&) {
        *cancelledAt = currentClock().uptime();
    }
}

Task<int> failAfter(double seconds)
{
    // The wait makes the failure come from a later resumption, when the awaiter is already
    // suspended, and not from the task's first run.
    co_await after(Seconds(seconds));
    throw std::runtime_error("operation failed");
}

// An executor in front of the main one that keeps every timer it is asked for, so a test can see
// whether a timer was cancelled.
class TimerRecordingExecutor : public Executor
{
public:
    // The main executor supplies the order and the time, while runAsCurrent makes this object the
    // current executor during the work, so timers asked for by coroutines spawned here come back
    // to postAfter() below. The lambda holds `this`, so the object must live until the last such
    // work has run.
    void post(Work work) override
    {
        mainExecutor().post([this, work = std::move(work)] { runAsCurrent(work); });
    }
    TimerHandle postAfter(Seconds delay, Work work) override
    {
        // The handle kept and the one returned stand for the same timer: when the caller cancels
        // its copy, the copy in `timers` reports it.
        const TimerHandle handle =
            mainExecutor().postAfter(delay, [this, work = std::move(work)] { runAsCurrent(work); });
        timers.push_back({delay.count(), handle});
        return handle;
    }
    std::string label() const override { return "recording"; }

    // The timer asked for with this delay.
    TimerHandle timer(double delay) const
    {
        // Exact comparison of doubles is enough because the tests look up the same literal they
        // gave as the limit, such as 5. With equal delays the earliest timer is returned.
        for (const auto& [seconds, handle] : timers) {
            if (seconds == delay)
                return handle;
        }
        ADD_FAILURE() << "no timer of " << delay << " s";
        return {};
    }

    std::vector<std::pair<double, TimerHandle>> timers;
};

// Both writes follow the await, so a task that ends by an exception leaves `*out` and `*at`
// untouched; the tests start from an empty optional and -1 to tell that case apart. The targets
// must outlive the task.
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

    // At 0.5 only the work posted without a delay is due.
    time.advance(0.5);
    EXPECT_EQ(log, (std::vector<std::string>{"pool@0"}));
    // advance() is relative: the clock goes from 0.5 to 2.5 and passes 1 and 2 on the way. The two
    // items at 1 s keep their order of posting, and "main@2" comes last although it was posted
    // first.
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
    // Work posted without a delay is due at the current virtual time, so the clock need not move.
    time.runPending();
    EXPECT_EQ(seen, "quillon.labelled");
}

TEST(VirtualTime, WorkOfADestroyedQueueNeverRuns)
{
    VirtualTime time;
    bool ran = false;
    {
        // The queue ends with this block, while its work is still waiting for 1 s; the later
        // advance to 2 would run it if it were still queued.
        SerialQueue queue("quillon.shortlived");
        queue.postAfter(1s, [&] { ran = true; });
    }
    time.advance(2);
    EXPECT_FALSE(ran);
}

// Work whose captures post more work as they are dropped, as a coroutine's last owner can.
Work postingWhenDropped(int& dropped)
{
    struct PostsWhenDropped
    {
        int& dropped;
        ~PostsWhenDropped()
        {
            ++dropped;
            // This post enters the executor again while it is letting go of a work item, which is
            // the re-entrance being tested.
            mainExecutor().post([] {});
        }
    };
    // The owner sits behind a shared_ptr so that copies of the returned work share it: the
    // destructor counts once for each item, when the last copy goes, and not once for every copy.
    return [owner = std::make_shared<PostsWhenDropped>(dropped)] {};
}

TEST(VirtualTime, WorkThatPostsAsItIsDroppedRunsAndIsDroppedCleanly)
{
    // Declared outside the block because the destructors still write to it while the virtual time
    // is being destroyed.
    int dropped = 0;
    {
        VirtualTime time;
        for (int item = 0; item < 8; ++item)
            mainExecutor().postAfter(Seconds(item), postingWhenDropped(dropped));
        // The items are due at 0, 1, 2 up to 7. Up to 3.5 four of them run and are dropped; those
        // at 4 to 7 remain for the end of the virtual time, which brings the count to 8.
        time.advance(3.5);
        EXPECT_EQ(dropped, 4);
    }
    EXPECT_EQ(dropped, 8) << "the work still queued is dropped with the virtual time";
}

// A real facility's thread reports to the main executor and reads the clock while tests begin
// and end their virtual time: it must never reach a virtual time that is gone.
TEST(VirtualTime, AnotherThreadMayPostAndReadTheClockWhileVirtualTimesComeAndGo)
{
    std::atomic<bool> stop{false};
    std::thread reporter([&] {
        // The thread is not in step with the rounds below, so its calls can fall before, during or
        // after the life of a VirtualTime. Its work captures nothing, so it does not matter
        // whether or when it runs.
        while (!stop.load()) {
            mainExecutor().post([] {});
            pool().postAfter(1s, [] {});
            (void)currentClock().uptime();
        }
    });
    for (int round = 0; round < 1000; ++round) {
        auto time = std::make_unique<VirtualTime>();
        time->advance(0.5);
    }
    // The flag must be set before the join, or the loop would never end. The join must come before
    // `stop` goes out of scope, since the thread reads it by reference.
    stop = true;
    reporter.join();
}

TEST(VirtualTime, AQueueThatOutlivesItsVirtualTimeDropsWhatItIsGiven)
{
    auto time = std::make_unique<VirtualTime>();
    SerialQueue outliving("quillon.test.outliving");
    bool ran = false;
    // The queue is still alive but the virtual time it was made under is gone. The post that
    // follows must return normally and must not run its work on the spot.
    time.reset();
    outliving.post([&] { ran = true; });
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
    // Both timers are due at 0.15: nothing may fire at 0.1, and the second advance, to 1.1, passes
    // the due time.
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
        // The ticks fall at 0.7, 1.4 and 2.1; the last is due exactly where the advance ends and
        // still counts.
        time.advance(2.1);
        EXPECT_EQ(ticks, 3);
    }
    // Seven more intervals would fit into these 5 s, so a timer that outlived its object would
    // show.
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
    // The clock ends at 1.6, yet `at` is 1.5: while work runs, the clock stands at the time the
    // work was due and not at the end of the advance.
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
    // The task and the message are parameters and not captures: a coroutine's frame keeps its
    // parameters, while captures stay in the lambda object, which would then have to outlive the
    // coroutine.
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
    // The outer optional is filled once the wait has ended; the inner one is empty if the deadline
    // came first.
    std::optional<std::optional<int>> result;
    double at = -1;
    spawn(mainExecutor(), storeInto(withDeadline(5, valueAfter(1, 3)), &result, &at));
    // Goes past the limit of 5 as well, so a deadline that still acted after the value would show.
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
    // The limit of 0.55 lies between the steps of the work at 0.5 and 0.6, so `at` shows that the
    // deadline itself ended the wait, and not the end of a step.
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
    // The limit of -3 counts as 0, so even a value that needs only 0.01 s comes too late.
    spawn(mainExecutor(), storeInto(withDeadline(-3, valueAfter(0.01, 1)), &late, &at));
    time.advance(1);
    ASSERT_TRUE(late);
    EXPECT_FALSE(late->has_value());

    auto none = []() -> Task<std::optional<int>> { co_return std::nullopt; };
    // Three levels, from the outside: the wait ended, the operation was in time, the operation's
    // own answer. Were the last two merged, an operation that answers with nothing would look like
    // a timeout.
    std::optional<std::optional<std::optional<int>>> inner;
    spawn(mainExecutor(), storeInto(withDeadline(1, none()), &inner, &at));
    time.advance(2);
    ASSERT_TRUE(inner);
    ASSERT_TRUE(inner->has_value()); // finished in time, with no value inside
    EXPECT_FALSE(inner->value().has_value());
}

TEST(Deadline, AThrowingOperationsErrorReachesTheCaller)
{
    VirtualTime time;
    std::string message;
    double at = -1;
    auto catching = [](std::string* message, double* at) -> Task<void> {
        try {
            co_await withDeadline(5, failAfter(1));
        } catch (const std::runtime_error& error) {
            *message = error.what();
        }
        *at = currentClock().uptime();
    };
    spawn(mainExecutor(), catching(&message, &at));
    time.advance(10);
    EXPECT_EQ(message, "operation failed");
    // The error arrives when the operation fails, at 1, and is not held back until the limit of 5.
    EXPECT_DOUBLE_EQ(at, 1);
}

TEST(Deadline, TheOperationAndTheCallerRunOnTheCallersExecutor)
{
    VirtualTime time;
    SerialQueue queue("quillon.caller");
    std::string operationRanOn;
    std::string callerResumedOn;
    auto operation = [](std::string* ranOn) -> Task<int> {
        *ranOn = Executor::current().label();
        co_return 1;
    };
    // This coroutine uses captures, so the lambda object must stay alive while it runs; the named
    // variable sees to that.
    auto caller = [&]() -> Task<void> {
        co_await withDeadline(5, operation(&operationRanOn));
        // Read after the await, because the place where the caller is resumed could differ from
        // the place where the operation ran.
        callerResumedOn = Executor::current().label();
    };
    spawn(queue, caller());
    time.advance(1);
    EXPECT_EQ(operationRanOn, "quillon.caller");
    EXPECT_EQ(callerResumedOn, "quillon.caller");
}

TEST(Deadline, TheTimerIsCancelledWhenTheValueWins)
{
    VirtualTime time;
    TimerRecordingExecutor executor;
    std::optional<std::optional<int>> result;
    double at = -1;
    // Spawned on the recording executor so that the deadline's timer is asked for there and can be
    // looked up by its delay.
    spawn(executor, storeInto(withDeadline(5, valueAfter(1, 3)), &result, &at));
    // Stops at 2, short of the limit of 5, so the timer is cancelled here before it could have
    // fired.
    time.advance(2);
    ASSERT_TRUE(result);
    EXPECT_TRUE(executor.timer(5).isCancelled());
}

TEST(Deadline, CancellingTheCallerCancelsTheOperationAndTheTimer)
{
    VirtualTime time;
    TimerRecordingExecutor executor;
    const CancelToken caller;
    bool sawCancel = false;
    std::optional<std::optional<int>> result;
    double at = -1;
    spawn(executor, storeInto(withDeadline(5, cancellableWork(10, &sawCancel)), &result, &at),
          caller);
    // 0.25 lies between two steps of the operation, at 0.2 and 0.3.
    time.advance(0.25);
    caller.cancel();
    // Runs what the cancellation has made due without moving the clock.
    time.advance(0);
    ASSERT_TRUE(result);
    // storeInto() fills `result` only after a normal return, so withDeadline answers a cancelled
    // caller with an empty value, as for a timeout, and does not throw Cancelled.
    EXPECT_FALSE(result->has_value());
    EXPECT_DOUBLE_EQ(at, 0.25); // at once, not at the next step of the operation
    EXPECT_TRUE(executor.timer(5).isCancelled());
    // The caller's wait does not depend on the operation having ended, so the operation gets a
    // further second before its flag is read.
    time.advance(1);
    EXPECT_TRUE(sawCancel);
}

TEST(After, ACancelledWaitEndsItsTaskAsCancelledAtOnce)
{
    VirtualTime time;
    const CancelToken token;
    std::optional<int> value;
    double cancelledAt = -1;
    spawn(mainExecutor(), catchCancelled(valueAfter(10, 1), &value, &cancelledAt), token);
    time.advance(2);
    token.cancel();
    time.advance(0);
    EXPECT_DOUBLE_EQ(cancelledAt, 2);
    EXPECT_FALSE(value);

    // Already cancelled: no wait at all.
    cancelledAt = -1;
    // The token stays cancelled, so it serves again here. The clock still stands at 2, and the
    // reset to -1 shows that the time is written anew.
    spawn(mainExecutor(), catchCancelled(valueAfter(10, 2), &value, &cancelledAt), token);
    time.advance(0);
    EXPECT_DOUBLE_EQ(cancelledAt, 2);
    EXPECT_FALSE(value);

    // A spawned task that ends as cancelled gives nothing to its continuation, and ends quietly.
    bool done = false;
    spawn(
        mainExecutor(), valueAfter(10, 3), [&](int) { done = true; }, token);
    // Runs well past the 10 s of the wait, so the continuation has not been missed for want of
    // time.
    time.advance(20);
    EXPECT_FALSE(done);
}

TEST(After, ACancelledPollingLoopEndsInsteadOfSpinning)
{
    VirtualTime time;
    constexpr int kGiveUp = 10000;
    int polls = 0;
    std::optional<std::optional<int>> result;
    double at = -1;
    spawn(mainExecutor(), storeInto(withDeadline(1, pollForever(&polls, kGiveUp)), &result, &at));
    time.advance(5);
    ASSERT_TRUE(result);
    EXPECT_FALSE(result->has_value());
    EXPECT_DOUBLE_EQ(at, 1);
    // One poll at 0 and one after each wait of 0.1 s make at most eleven by the deadline at 1. A
    // wait that returned normally on a cancelled token would drive the count up to kGiveUp.
    EXPECT_LE(polls, 11) << "the loop went on polling after its deadline";
}

TEST(After, ACancellationAfterTheWakeChangesNothing)
{
    VirtualTime time;
    const CancelToken token;
    int resumed = 0;
    auto twice = [&]() -> Task<void> {
        co_await after(1s);
        ++resumed;
        co_await after(1s);
        ++resumed;
    };
    spawn(mainExecutor(), twice(), token);
    // At 1.5 the first wait is over and the second, due at 2, is pending, so the cancellation
    // meets one wait of each kind.
    time.advance(1.5);
    EXPECT_EQ(resumed, 1);
    token.cancel();
    time.advance(5);
    EXPECT_EQ(resumed, 1); // the second wait ended the task, and nothing resumed twice
}

TEST(VirtualTime, MainExecutorStateRefusesWorkFromOtherExecutors)
{
    VirtualTime time;
    SerialQueue worker("quillon.worker");
    bool refused = false;
    bool acceptedOnMain = false;
    worker.post([&] {
        try {
            requireMainExecutor("the state machine");
        } catch (const std::logic_error&) {
            refused = true;
        }
        // Posted from work that is itself running, and still run by the single runPending() below.
        // If the check threw here, `acceptedOnMain` would stay false.
        mainExecutor().post([&] {
            requireMainExecutor("the state machine");
            acceptedOnMain = true;
        });
    });
    time.runPending();
    EXPECT_TRUE(refused);
    EXPECT_TRUE(acceptedOnMain);
}

TEST(Generation, StaleCallbackNeverRuns)
{
    VirtualTime time;
    Generation generation;
    int ran = 0;
    // The guard belongs to the generation current when it is made, so the advance() below makes
    // this one stale, although its work is already queued. The second guard is made afterwards and
    // stays valid. The sums tell the cases apart: 10 for the second alone, 11 for both.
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
    // A child taken from a token that is already cancelled starts out cancelled.
    EXPECT_TRUE(second.child().isCancelled());
}

namespace {

// A Qt message handler is a plain function pointer and carries no state, so the count has to be a
// global.
int g_negativeTimeoutWarnings = 0;

void countNegativeTimeouts(QtMsgType, const QMessageLogContext&, const QString& text)
{
    if (text.contains(QStringLiteral("negative")))
        ++g_negativeTimeoutWarnings;
}

} // namespace

TEST(MainExecutorTimers, ADelayBeyondAQtTimersRangeIsArmedNotRefused)
{
    // A QTimer takes int milliseconds (about 24.8 days); Qt refuses a negative one with a
    // warning and drops the work. 2.2 million seconds used to be cast into a negative int.
    g_negativeTimeoutWarnings = 0;
    // No VirtualTime is made in this test, so the main executor works with real Qt timers. While
    // the handler is installed, messages are only counted and not printed.
    const QtMessageHandler previous = qInstallMessageHandler(countNegativeTimeouts);
    bool ran = false;
    // 2.2e6 s are 2.2e9 ms, just above the largest int of 2147483647; the second delay is beyond a
    // 64-bit count as well.
    const TimerHandle handle = mainExecutor().postAfter(Seconds(2.2e6), [&] { ran = true; });
    const TimerHandle never = mainExecutor().postAfter(Seconds(1e300), [&] { ran = true; });
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    qInstallMessageHandler(previous);
    EXPECT_EQ(g_negativeTimeoutWarnings, 0);
    EXPECT_FALSE(ran);
    // Both lambdas refer to the local `ran`, so the timers must not stay armed after the test.
    handle.cancel();
    never.cancel();
}

namespace {

// A task the caller gave a token of its own keeps it when the caller awaits it: cancelling that
// token stops the task and not the caller; a task without one follows the caller's.
TEST(Coroutines, ATaskGivenItsOwnTokenKeepsItWhenAwaited)
{
    VirtualTime time;
    const CancelToken caller;
    const CancelToken own = caller.child();
    bool ownSawCancel = false;
    std::optional<int> value;
    double cancelledAt = -1;
    spawn(
        mainExecutor(),
        [](CancelToken own, bool* sawCancel, std::optional<int>* value,
           double* cancelledAt) -> Task<void> {
            Task<int> work = cancellableWork(10, sawCancel);
            // Set before the task is awaited; otherwise the work would follow the caller's token
            // and own.cancel() would not reach it.
            work.setCancelToken(own);
            co_await catchCancelled(std::move(work), value, cancelledAt);
            *value = 1; // the caller itself goes on
        }(own, &ownSawCancel, &value, &cancelledAt),
        caller);
    time.advance(0.25);
    own.cancel();
    time.advance(0);
    EXPECT_TRUE(ownSawCancel);
    EXPECT_DOUBLE_EQ(cancelledAt, 0.25);
    // The 1 comes from the line after the await, which shows that the caller went on; the work
    // itself would have given 7.
    EXPECT_EQ(value, 1);
    EXPECT_FALSE(caller.isCancelled());
}

} // namespace
