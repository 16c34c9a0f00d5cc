#include "platform/whisper/ComputePool.h"

#include <cblas.h>

#include <algorithm>
#include <chrono>

namespace quillon::whisper {

namespace {

// How long an idle worker keeps watching for the next job before it sleeps: the decoder
// hands out many small jobs in a row, and waking a sleeping thread costs more than a job.
constexpr auto spinTime = std::chrono::microseconds(200);

// Matrix products gain little beyond eight threads, and the rest of the desktop keeps cores.
int defaultThreadCount()
{
    return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u, 8u));
}

} // namespace

ComputePool::ComputePool(int threadCount)
{
    // BLAS runs inside our workers; its own threads would fight them for the cores.
    openblas_set_num_threads(1);
    for (int i = 1; i < std::max(1, threadCount); ++i)
        workers_.emplace_back([this] { workerLoop(); });
}

ComputePool::~ComputePool()
{
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
        generation_.fetch_add(1);
    }
    wake_.notify_all();
    for (auto& worker : workers_)
        worker.join();
}

ComputePool& ComputePool::shared()
{
    static ComputePool pool(defaultThreadCount());
    return pool;
}

void ComputePool::parallelFor(std::size_t count, const std::function<void(std::size_t)>& body)
{
    if (count == 0)
        return;
    if (count == 1 || workers_.empty()) {
        for (std::size_t i = 0; i < count; ++i)
            body(i);
        return;
    }
    std::lock_guard submit(submitMutex_);
    Job job{&body, count};
    {
        std::lock_guard lock(mutex_);
        job_ = &job;
        generation_.fetch_add(1);
    }
    wake_.notify_all();
    drain(job);
    while (job.finished.load(std::memory_order_acquire) != count)
        std::this_thread::yield();
    {
        std::lock_guard lock(mutex_);
        job_ = nullptr;
    }
    while (job.workers.load() != 0)
        std::this_thread::yield();
}

void ComputePool::drain(Job& job)
{
    for (;;) {
        const std::size_t index = job.next.fetch_add(1);
        if (index >= job.count)
            return;
        (*job.body)(index);
        job.finished.fetch_add(1, std::memory_order_release);
    }
}

void ComputePool::workerLoop()
{
    unsigned long seen = 0;
    for (;;) {
        const auto spinUntil = std::chrono::steady_clock::now() + spinTime;
        while (generation_.load() == seen && std::chrono::steady_clock::now() < spinUntil)
            std::this_thread::yield();
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [&] { return generation_.load() != seen; });
        seen = generation_.load();
        if (stopping_)
            return;
        Job* job = job_;
        if (job == nullptr)
            continue;
        job->workers.fetch_add(1);
        lock.unlock();
        drain(*job);
        job->workers.fetch_sub(1);
    }
}

} // namespace quillon::whisper
