#pragma once
// Real threads behind serial queues and the pool: a deadline-ordered queue served by N threads.
// Stopping drops work that has not started; work already running is waited for.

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
    // Stops (waiting as long as running work takes) unless stop() already ran.
    ~WorkerExecutor() override;

    // Stops taking work and waits at most `bound` for the running work to end. True when every
    // thread ended; false when some work still runs, in which case its threads are left running
    // and the executor must never be destroyed (the process ends around it).
    bool stop(Seconds bound);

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
    void joinOrLeave(bool allEnded);

    std::string m_label;
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::priority_queue<Item, std::vector<Item>, std::greater<>> m_items;
    std::uint64_t m_nextSequence = 0;
    // Guarded by m_mutex, like m_items.
    bool m_stopping = false;
    int m_serving = 0;
    std::condition_variable m_ended;
    std::vector<std::thread> m_threads; // touched by the owner only
    bool m_stopped = false;             // touched by the owner only
};

} // namespace quillon
