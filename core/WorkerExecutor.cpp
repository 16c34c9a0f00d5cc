/*
 * Runs posted work on threads that share one queue, ordered by due time and then by posting order.
 * Posting pushes an item and wakes one thread; each thread loops in serve, sleeping until the top
 * item is due and running it with the mutex released. Shutdown sets `stopping` under that mutex
 * and wakes every thread. The destructor then waits without limit, while stop() gives up at its
 * deadline and detaches.
 */
#include "core/WorkerExecutor.h"

namespace quillon {

WorkerExecutor::WorkerExecutor(std::string label, int threadCount)
    : m_label(std::move(label))
    , m_state(std::make_shared<State>())
{
    // Set before any thread starts, since each one counts itself out of this number when it ends.
    m_state->serving = threadCount;
    for (int i = 0; i < threadCount; ++i)
        m_threads.emplace_back([state = m_state, this] { serve(state, this); });
}

WorkerExecutor::~WorkerExecutor()
{
    if (m_stopped)
        return;
    {
        // Without the mutex, a thread that had just seen `stopping` false could begin waiting
        // after the notification and sleep on.
        std::lock_guard lock(m_state->mutex);
        m_state->stopping = true;
    }
    m_state->wake.notify_all();
    for (auto& thread : m_threads) {
        // Our own work destroyed us: this thread ends by itself once that work returns.
        if (thread.get_id() == std::this_thread::get_id())
            thread.detach();
        else
            thread.join();
    }
}

bool WorkerExecutor::stop(Seconds bound)
{
    std::unique_lock lock(m_state->mutex);
    m_state->stopping = true;
    m_state->wake.notify_all();
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(bound);
    // Waiting releases the mutex, which the threads need in order to see `stopping` and count
    // themselves out.
    const bool allEnded =
        m_state->ended.wait_until(lock, deadline, [this] { return m_state->serving == 0; });
    lock.unlock();
    joinOrLeave(allEnded);
    return allEnded;
}

void WorkerExecutor::joinOrLeave(bool allEnded)
{
    m_stopped = true;
    for (auto& thread : m_threads) {
        if (allEnded)
            thread.join();
        else
            thread.detach();
    }
}

void WorkerExecutor::post(Work work)
{
    postAfter(Seconds(0), std::move(work));
}

TimerHandle WorkerExecutor::postAfter(Seconds delay, Work work)
{
    return queue(delay, std::move(work), WhenStopping::Drop).value_or(TimerHandle());
}

std::optional<TimerHandle> WorkerExecutor::tryPostAfter(Seconds delay, Work work)
{
    return queue(delay, std::move(work), WhenStopping::Refuse);
}

std::optional<TimerHandle> WorkerExecutor::queue(Seconds delay, Work work, WhenStopping stopping)
{
    TimerHandle handle;
    const auto due = Clock::now() + steadyDelay(delay);
    {
        std::lock_guard lock(m_state->mutex);
        if (m_state->stopping && stopping == WhenStopping::Refuse)
            return std::nullopt;
        m_state->items.push(Item{due, m_state->nextSequence++, std::move(work), handle});
    }
    m_state->wake.notify_one();
    return handle;
}

void WorkerExecutor::serve(const std::shared_ptr<State>& state, WorkerExecutor* executor)
{
    std::unique_lock lock(state->mutex);
    while (true) {
        // Checked before the queue, so even items already due are left unrun once stopping begins.
        if (state->stopping) {
            --state->serving;
            state->ended.notify_all();
            return;
        }
        if (state->items.empty()) {
            state->wake.wait(lock);
            continue;
        }
        const auto due = state->items.top().due;
        if (Clock::now() < due) {
            // An earlier item or a stop may end this wait too, so everything is examined again
            // from the top.
            state->wake.wait_until(lock, due);
            continue;
        }
        {
            // top() gives only const access, hence the cast. Moving out leaves `due` and
            // `sequence` intact, and the item is popped before the mutex is released.
            Item item = std::move(const_cast<Item&>(state->items.top()));
            state->items.pop();
            lock.unlock();
            if (!item.handle.isCancelled())
                executor->runAsCurrent(item.work);
            // The work, and whatever it holds, goes here, outside the lock: it may be the last
            // reference to this executor's owner.
        }
        lock.lock();
    }
}

} // namespace quillon
