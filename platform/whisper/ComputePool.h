#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace quillon::whisper {

// The engine's one pool of compute threads. Matrix products run single-threaded BLAS calls
// on its workers, so no second pool (BLAS's own) competes with it for the cores.
class ComputePool
{
public:
    explicit ComputePool(int threadCount);
    ~ComputePool();
    ComputePool(const ComputePool&) = delete;
    ComputePool& operator=(const ComputePool&) = delete;

    // The process-wide pool: one thread per core, at most eight, created on first use.
    static ComputePool& shared();

    int threadCount() const { return static_cast<int>(workers_.size()) + 1; }

    // Runs body(i) for every i in [0, count), spread over the workers and the calling thread;
    // returns when all have run. Calls from several threads are served one after another.
    void parallelFor(std::size_t count, const std::function<void(std::size_t)>& body);

private:
    struct Job
    {
        const std::function<void(std::size_t)>* body;
        std::size_t count;
        std::atomic<std::size_t> next{0};
        std::atomic<std::size_t> finished{0};
        std::atomic<int> workers{0}; // workers inside drain(); the job outlives them
    };

    void workerLoop();
    static void drain(Job& job);

    std::vector<std::thread> workers_;
    std::mutex submitMutex_;
    std::mutex mutex_;
    std::condition_variable wake_;
    Job* job_ = nullptr; // guarded by mutex_
    std::atomic<unsigned long> generation_{0};
    bool stopping_ = false;
};

} // namespace quillon::whisper
