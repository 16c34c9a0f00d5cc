#pragma once
// Real threads behind serial queues and the pool: a deadline-ordered queue served by N threads.
// Stopping drops work that has not started; work already running is waited for. Once stopping,
// it refuses the resumptions of tasks (tryPostAfter), which then fail with ExecutorStopped.
//
// Work may hold the last reference to the executor's owner (a service that owns its serial
// queue), so the executor may be destroyed from one of its own threads: that thread is not
// joined but left to end by itself once the work returns, touching only the shared state.

#include "core/Executor.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <queue>
#include <thread>
#include <vector>

namespace quillon {

// A delay as the steady clock counts it: a negative or NaN delay is none, and one beyond a
// century (work that never comes due in practice) is a century, so no conversion overflows.
std::chrono::steady_clock::duration steadyDelay(Seconds delay);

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
    std::optional<TimerHandle> tryPostAfter(Seconds delay, Work work) override;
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
    // Shared by the executor and each of its threads, so a thread outlives the executor safely.
    struct State
    {
        std::mutex mutex;
        std::condition_variable wake;
        std::condition_variable ended;
        // Guarded by mutex.
        std::priority_queue<Item, std::vector<Item>, std::greater<>> items;
        std::uint64_t nextSequence = 0;
        bool stopping = false;
        int serving = 0;
    };

    // `executor` is used only to run work, never once `stopping` is set.
    static void serve(const std::shared_ptr<State>& state, WorkerExecutor* executor);
    void joinOrLeave(bool allEnded);
    // What posting does once stopping: queue the work never to run it, or take nothing.
    enum class WhenStopping { Drop, Refuse };
    std::optional<TimerHandle> queue(Seconds delay, Work work, WhenStopping stopping);

    std::string m_label;
    const std::shared_ptr<State> m_state;
    std::vector<std::thread> m_threads; // touched by the owner only
    bool m_stopped = false;             // touched by the owner only
};

} // namespace quillon
