#include "platform/whisper/ComputePool.h"

#include <cblas.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace quillon::whisper {

namespace {

int defaultThreadCount()
{
    if (const char* text = std::getenv("QUILLON_WHISPER_THREADS")) {
        const int wanted = std::atoi(text);
        if (wanted > 0)
            return std::min(wanted, 256);
    }
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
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
    {
        std::lock_guard lock(mutex_);
        body_ = &body;
        count_ = count;
        next_ = 0;
        finished_ = 0;
        ++generation_;
    }
    wake_.notify_all();
    drainCurrentJob();
    std::unique_lock lock(mutex_);
    done_.wait(lock, [this] { return finished_ == count_; });
    body_ = nullptr;
}

void ComputePool::drainCurrentJob()
{
    for (;;) {
        std::size_t index;
        const std::function<void(std::size_t)>* body;
        {
            std::lock_guard lock(mutex_);
            if (body_ == nullptr || next_ >= count_)
                return;
            index = next_++;
            body = body_;
        }
        (*body)(index);
        bool last;
        {
            std::lock_guard lock(mutex_);
            last = ++finished_ == count_;
        }
        if (last)
            done_.notify_all();
    }
}

void ComputePool::workerLoop()
{
    unsigned long seen = 0;
    for (;;) {
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [&] { return stopping_ || (generation_ != seen && body_ != nullptr); });
            if (stopping_)
                return;
            seen = generation_;
        }
        drainCurrentJob();
    }
}

} // namespace quillon::whisper
