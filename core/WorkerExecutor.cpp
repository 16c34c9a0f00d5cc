#include "core/WorkerExecutor.h"

namespace quillon {

WorkerExecutor::WorkerExecutor(std::string label, int threadCount)
    : m_label(std::move(label))
{
    for (int i = 0; i < threadCount; ++i)
        m_threads.emplace_back([this] { serve(); });
}

WorkerExecutor::~WorkerExecutor()
{
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_wake.notify_all();
    for (auto& thread : m_threads)
        thread.join();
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
        if (m_stopping)
            return;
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
