#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace quillon::whisper {

// The engine's one pool of compute threads. Matrix products run single-threaded oneDNN calls
// on its workers, so no second pool (the library's own) competes with it for the cores.
//
// Jobs run on a light share of the threads (the rest of the desktop keeps its cores while the
// user speaks or the program idles), and on all of them while a FullWidth is held: from key-up
// to the final text, when the user waits for nothing else. Work the user does not wait for yet
// may run in the Background instead: on every core, at a low priority.
class ComputePool
{
public:
    // Every thread takes part in every job.
    explicit ComputePool(int threadCount);
    // `lightThreads` take part, `fullThreads` while a FullWidth is held.
    ComputePool(int lightThreads, int fullThreads);
    ~ComputePool();
    ComputePool(const ComputePool&) = delete;
    ComputePool& operator=(const ComputePool&) = delete;

    // The pool in place (the application's services own one, or a test's scope).
    static ComputePool& shared();
    // One thread per core, at most eight.
    static int defaultThreadCount();
    // The cores this process may run on, each core counted once however many hardware threads
    // it has: more threads than cores only share a core's arithmetic units.
    static int physicalCoreCount();

    // The threads that take part in a job now, the caller's included. A job splits its work by
    // this count when it starts; a change meanwhile moves no piece.
    int threadCount() const { return m_width.load(std::memory_order_relaxed); }
    int fullThreadCount() const { return static_cast<int>(m_workers.size()) + 1; }

    // While one is held, jobs use every thread of the pool. Holders nest and may overlap.
    class FullWidth
    {
    public:
        explicit FullWidth(ComputePool& pool);
        ~FullWidth();
        FullWidth(const FullWidth&) = delete;
        FullWidth& operator=(const FullWidth&) = delete;

    private:
        ComputePool& m_pool;
    };

    // While one is held, the jobs its thread hands out run on a second set of threads, one per
    // core, at a low priority: the rest of the machine's threads go first, so capture, the pill
    // and the rest of the desktop do not wait for them. Once a FullWidth is held
    // on the pool, the user waits for the work, and its next jobs run on the pool's own threads.
    // Holders are per thread and nest.
    class Background
    {
    public:
        Background();
        ~Background();
        Background(const Background&) = delete;
        Background& operator=(const Background&) = delete;

    private:
        bool m_previous;
    };

    // Runs body(i) for every i in [0, count), spread over the workers and the calling thread;
    // returns when all have run. Calls from several threads are served one after another.
    // The body is called through a plain pointer: handing out a job allocates nothing.
    template<typename Body> void parallelFor(std::size_t count, const Body& body)
    {
        run(count, {&body, [](const void* target, std::size_t index) {
                        (*static_cast<const Body*>(target))(index);
                    }});
    }

private:
    enum class Priority { usual, background };

    ComputePool(int lightThreads, int fullThreads, Priority priority);

    struct Task
    {
        const void* target;
        void (*call)(const void* target, std::size_t index);

        void operator()(std::size_t index) const { call(target, index); }
    };

    struct Job
    {
        Task body;
        std::size_t count;
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> finished{0};
    };

    void run(std::size_t count, Task body);
    void runHere(std::size_t count, Task body);
    ComputePool& backgroundPool();
    void workerLoop(int worker);
    void waitForJob(unsigned long seen);
    // Until worker `worker` takes part again or the pool stops.
    void waitForWidth(int worker);
    void changeFullWidthHolders(int change);
    static void drain(Job& job);

    std::vector<std::thread> m_workers;
    std::mutex m_submitMutex; // one job at a time
    // A decoding step hands out about a hundred small jobs: workers that have just finished one
    // watch for the next without a lock; only workers that went to sleep need the mutex.
    std::atomic<Job*> m_job{nullptr};
    std::atomic<unsigned long> m_generation{0};
    std::atomic<int> m_active{0}; // workers that may be reading m_job; a job outlives them
    std::atomic<bool> m_stopping{false};
    std::mutex m_sleepMutex; // guards the sleepers' wait on m_wake
    std::condition_variable m_wake;
    std::atomic<int> m_sleepers{0};
    const int m_lightThreads;
    std::atomic<int> m_width;
    // Workers past the width wait here, apart from the sleepers of m_wake, so that jobs never
    // wake them.
    std::mutex m_widthMutex;
    std::condition_variable m_widthChanged;
    int m_fullWidthHolders = 0; // guarded by m_widthMutex
    std::atomic<bool> m_fullWidthHeld{false}; // written under m_widthMutex, read without
    // Made on the first Background job: most pools never run one.
    std::once_flag m_backgroundPoolMade;
    std::unique_ptr<ComputePool> m_backgroundPool;
};

} // namespace quillon::whisper
