#pragma once
// Real threads behind serial queues and the pool: a deadline-ordered queue served by N threads.

#include "core/Executor.h"

#include <condition_variable>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace quillon {

class WorkerExecutor : public Executor
{
public:
    WorkerExecutor(std::string label, int threadCount);
    ~WorkerExecutor() override;

    void post(Work work) override;
    TimerHandle postAfter(Seconds delay, Work work) override;
    std::string label() const override { return m_label; }

private:
    using Clock = std::chrono::steady_clock;
    struct Item
    {
        Clock::time_point due;
        std::uint64_t sequence;
        Work work;
        TimerHandle handle;
        bool operator>(const Item& other) const
        {
            return due != other.due ? due > other.due : sequence > other.sequence;
        }
    };

    void serve();

    std::string m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> m_items;
    std::uint64_t m_nextSequence = 0;
    bool m_stopping = false;
    std::vector<std::thread> m_threads;
};

} // namespace quillon
