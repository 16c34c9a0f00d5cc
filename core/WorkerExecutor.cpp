#include "core/WorkerExecutor.h"

namespace quillon {

WorkerExecutor::WorkerExecutor(std::string label, int threadCount)
    : m_label(std::move(label))
    , m_serving(threadCount)
{
    for (int i = 0; i < threadCount; ++i)
        m_threads.emplace_back([this] { serve(); });
}

WorkerExecutor::~WorkerExecutor()
{
    if (m_stopped)
        return;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
}

bool WorkerExecutor::stop(Seconds bound)
{
    std::unique_lock lock(m_mutex);
    m_stopping = true;
    m_wake.notify_all();
    const auto deadline = Clock::now() + std::chrono::duration_cast<Clock::duration>(bound);
    const bool allEnded = m_ended.wait_until(lock, deadline, [this] { return m_serving == 0; });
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
    TimerHandle handle;
    const auto due = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                        delay.count() > 0 ? delay : Seconds(0));
    {
        std::lock_guard lock(m_mutex);
        m_items.push(Item{due, m_nextSequence++, std::move(work), handle});
    }
    m_wake.notify_one();
    return handle;
}

void WorkerExecutor::serve()
{
    std::unique_lock lock(m_mutex);
    while (true) {
        if (m_stopping) {
            --m_serving;
            m_ended.notify_all();
            return;
        }
        if (m_items.empty()) {
            m_wake.wait(lock);
            continue;
        }
        const auto due = m_items.top().due;
        if (Clock::now() < due) {
            m_wake.wait_until(lock, due);
            continue;
        }
        Item item = std::move(const_cast<Item&>(m_items.top()));
        m_items.pop();
        lock.unlock();
        if (!item.handle.isCancelled())
            runAsCurrent(item.work);
        lock.lock();
    }
}

} // namespace quillon
