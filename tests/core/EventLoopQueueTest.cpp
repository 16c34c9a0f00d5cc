/*
 * Runs work on real queue threads and, in the last test, under virtual time. The queue's thread
 * reports back through promises, and waiting on the matching future also makes what it wrote
 * before that visible to the test thread. The waits are bounded at five seconds, so a queue that
 * hangs fails its test instead of blocking the run.
 */
#include "core/EventLoopQueue.h"

#include "core/VirtualTime.h"

#include <QAbstractEventDispatcher>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <vector>

namespace quillon {
namespace {

TEST(EventLoopQueue, RunsInOrderOnOneThreadWithAnEventLoop)
{
    EventLoopQueue queue("quillon.test");
    std::promise<void> done;
    std::vector<int> order;
    std::vector<QThread*> threads;
    bool servesTimers = false;
    for (int i = 0; i < 50; ++i) {
        queue.post([&, i] {
            order.push_back(i);
            threads.push_back(QThread::currentThread());
        });
    }
    // A Qt timer made by the queue's work fires on the queue's thread: its event loop runs.
    queue.post([&] {
        EXPECT_EQ(&Executor::current(), &queue);
        QTimer::singleShot(1, [&] {
            servesTimers = QThread::currentThread() == threads.front();
            done.set_value();
        });
    });
    // The vectors are read after this wait and not before: they have no lock, and the promise is
    // set by the last piece of work that touches them.
    ASSERT_EQ(done.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[i], i);
    EXPECT_NE(threads.front(), QThread::currentThread());
    EXPECT_TRUE(std::all_of(threads.begin(), threads.end(),
                            [&](QThread* thread) { return thread == threads.front(); }));
    EXPECT_TRUE(servesTimers);
}

TEST(EventLoopQueue, DelayedWorkRunsLaterUnlessCancelled)
{
    EventLoopQueue queue("quillon.test");
    std::promise<std::vector<int>> done;
    // Shared ownership keeps the list alive for whichever closure still holds it, the cancelled
    // one included.
    auto ran = std::make_shared<std::vector<int>>();
    // The queue's thread is held until the cancel is in, however slowly this thread gets there.
    std::promise<void> cancelIsIn;
    std::shared_future<void> held = cancelIsIn.get_future().share();
    queue.post([held] { held.wait_for(std::chrono::seconds(5)); });
    const TimerHandle cancelled = queue.postAfter(Seconds(0.02), [ran] { ran->push_back(1); });
    queue.postAfter(Seconds(0.05), [ran, &done] {
        ran->push_back(2);
        // A copy goes through the promise, so this thread does not read the list the queue's
        // thread writes to.
        done.set_value(*ran);
    });
    queue.post([ran] { ran->push_back(0); });
    cancelled.cancel();
    cancelIsIn.set_value();
    auto result = done.get_future();
    ASSERT_EQ(result.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    EXPECT_EQ(result.get(), (std::vector<int>{0, 2}));
}

TEST(EventLoopQueue, CanBeDestroyedByItsOwnWork)
{
    auto queue = std::make_shared<EventLoopQueue>("quillon.test");
    std::promise<void> released;
    // The plain pointer is taken first, since the capture below moves the shared pointer out and
    // leaves it empty.
    EventLoopQueue* raw = queue.get();
    raw->post([queue = std::move(queue), &released]() mutable {
        queue.reset(); // the last owner lets go on the queue's own thread
        released.set_value();
    });
    EXPECT_EQ(released.get_future().wait_for(std::chrono::seconds(5)), std::future_status::ready);
}

TEST(EventLoopQueue, UnderVirtualTimeItIsAVirtualQueue)
{
    // Virtual time has to be in place before the queue is made.
    VirtualTime time;
    EventLoopQueue queue("quillon.test");
    std::vector<double> at;
    queue.postAfter(Seconds(2), [&] { at.push_back(time.now()); });
    queue.post([&] { at.push_back(time.now()); });
    // The posted work sees time 0, not 1: it runs at the time it was due. The delayed work is due
    // at 2, which the second step of 1 reaches.
    time.advance(1);
    EXPECT_EQ(at, (std::vector<double>{0}));
    time.advance(1);
    EXPECT_EQ(at, (std::vector<double>{0, 2}));
}

} // namespace
} // namespace quillon
