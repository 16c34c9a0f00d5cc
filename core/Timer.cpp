/*
 * Builds one-shot and repeating timers from an executor's delayed posts. The queued work and the
 * returned Timer share one handle, which is checked just before the work runs, so cancelling
 * leaves the entry queued but turns it into a no-op.
 */
#include "core/Timer.h"

#include <algorithm>

namespace quillon {

namespace {

struct Repetition
{
    Executor* executor;
    Seconds interval;
    Work work;
    std::shared_ptr<TimerHandle> handle;
};

void scheduleNext(const std::shared_ptr<Repetition>& repetition)
{
    repetition->executor->postAfter(repetition->interval, [repetition] {
        if (repetition->handle->isCancelled())
            return;
        repetition->work();
        // The next wait starts only once the work has returned, so 2 s of work on a 5 s interval
        // starts about every 7 s, and runs never overlap.
        scheduleNext(repetition);
    });
}

} // namespace

Timer& Timer::operator=(Timer&& other) noexcept
{
    if (this != &other) {
        // Cancel before the handle is replaced; otherwise the old work could still fire with no
        // Timer left to stop it.
        cancel();
        m_handle = std::move(other.m_handle);
    }
    return *this;
}

Timer Timer::once(Executor& executor, Seconds delay, Work work)
{
    auto handle = std::make_shared<TimerHandle>();
    executor.postAfter(delay, [handle, work = std::move(work)] {
        if (!handle->isCancelled()) {
            handle->cancel(); // fired: no longer active
            work();
        }
    });
    return Timer(handle);
}

Timer Timer::repeating(Executor& executor, Seconds interval, Work work)
{
    auto handle = std::make_shared<TimerHandle>();
    scheduleNext(std::make_shared<Repetition>(
        Repetition{&executor, std::max(interval, Seconds(0.001)), std::move(work), handle}));
    return Timer(handle);
}

void Timer::cancel()
{
    if (m_handle)
        m_handle->cancel();
}

} // namespace quillon
