// The real threads behind serial queues and the pool: a queue whose own work ends its owner; a
// task that moves to a stopping worker; waits that come due at once.
#include "core/WorkerExecutor.h"
#include "core/Executor.h"
#include "core/Task.h"
#include "core/VirtualTime.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

using namespace quillon;
using namespace std::chrono_literals;

namespace {

// A service that owns its serial queue, as the telemetry queue does. The farewell is declared
// first, so it is told last: after the queue has gone.
struct QueueOwner
{
    struct Farewell
    {
        std::promise<void>* gone;
        ~Farewell() { gone->set_value(); }
    };
    explicit QueueOwner(std::promise<void>* gone)
        : farewell{gone}
    {
    }
    Farewell farewell;
    SerialQueue queue{"quillon.owner"};
};

// How the queue's work holds the owner's last reference.
enum class LastReference {
    DroppedByTheWork, // the work lets go of it while it runs
    HeldUntilTheEnd,  // it goes with the work, once the work has run
};

enum class Move { Waiting, Arrived, Refused };

Task<void> moveTo(Executor& executor, Move* move)
{
    try {
        co_await on(executor);
        *move = Move::Arrived;
    } catch (const ExecutorStopped&) {
        *move = Move::Refused;
    }
}

Task<int> waitNothingRepeatedly(int waits)
{
    for (int i = 0; i < waits; ++i)
        co_await after(Seconds(0));
    co_return waits;
}

} // namespace

// A wait of no delay on a pool comes due at once, so another worker may resume the task while the
// wait is still being set up: the wait must be done with its own state before its timer can run.
TEST(WorkerExecutorTimers, WaitsThatComeDueAtOnceResumeSafelyOnAnotherWorker)
{
    constexpr int kWaits = 5000;
    WorkerExecutor workers("quillon.waits", 4);
    std::promise<int> finished;
    std::future<int> waited = finished.get_future();
    spawn(workers, waitNothingRepeatedly(kWaits),
          [&finished](int waits) { finished.set_value(waits); });
    ASSERT_EQ(waited.wait_for(30s), std::future_status::ready);
    EXPECT_EQ(waited.get(), kWaits);
}

TEST(WorkerExecutorStop, ATaskMovingToAStoppedWorkerFailsInsteadOfWaitingForEver)
{
    VirtualTime time; // the main executor, where the task starts and ends
    WorkerExecutor worker("quillon.stopping", 1);
    ASSERT_TRUE(worker.stop(Seconds(5)));
    Move move = Move::Waiting;
    spawn(mainExecutor(), moveTo(worker, &move));
    time.runPending();
    EXPECT_EQ(move, Move::Refused);
}

TEST(SerialQueueThreads, WorkThatHoldsTheLastReferenceToTheQueuesOwnerEndsItCleanly)
{
    for (const LastReference reference :
         {LastReference::DroppedByTheWork, LastReference::HeldUntilTheEnd}) {
        SCOPED_TRACE(reference == LastReference::DroppedByTheWork ? "dropped by the work"
                                                                  : "held until the end");
        std::promise<void> gone;
        std::future<void> ownerGone = gone.get_future();
        std::promise<void> letGo;
        std::shared_future<void> released = letGo.get_future().share();
        {
            auto owner = std::make_shared<QueueOwner>(&gone);
            auto holder = std::make_shared<std::shared_ptr<QueueOwner>>(owner);
            owner->queue.post([holder, released, reference] {
                released.wait();
                if (reference == LastReference::DroppedByTheWork)
                    holder->reset();
            });
        }
        letGo.set_value();
        // A bounded wait for another thread, not a timing rule: before the fix the process
        // aborted here ("Resource deadlock avoided") or the queue's thread locked itself up.
        EXPECT_EQ(ownerGone.wait_for(30s), std::future_status::ready);
    }
}

namespace {

// The pool is never torn down, so its work may still run while the process's statics are
// destroyed at exit; the time it asks for must still be there.
TEST(ProcessClockDeathTest, PoolWorkMayAskTheTimeWhileTheProcessEnds)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            std::promise<void> asking;
            pool().post([&asking] {
                (void)currentClock().uptime();
                asking.set_value();
                for (;;)
                    (void)currentClock().uptime();
            });
            asking.get_future().wait();
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace

namespace {

// Pool work may finish while the process ends, after the application object is gone.
TEST(MainExecutorDeathTest, WorkPostedOnceTheApplicationIsGoneIsRefusedNotAnAbort)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // The test's application object lives on main's stack, which std::exit leaves alone.
            QCoreApplication::instance()->~QCoreApplication();
            mainExecutor().post([] { std::fputs("ran\n", stderr); });
            const bool refused = !mainExecutor().tryPostAfter(Seconds(0), [] {});
            std::exit(refused ? 0 : 3);
        },
        ::testing::ExitedWithCode(0), "");
}

} // namespace
