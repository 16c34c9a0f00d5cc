#pragma once
// One-shot and repeating timers on an executor. A Timer cancels itself when destroyed, so a
// component that owns its timers never receives a callback after it is gone.

#include "core/Executor.h"

namespace quillon {

class Timer
{
public:
    Timer() = default;
    Timer(Timer&&) noexcept = default;
    Timer& operator=(Timer&& other) noexcept;
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;
    ~Timer() { cancel(); }

    static Timer once(Executor& executor, Seconds delay, Work work);
    // Fires every interval until cancelled; intervals under a millisecond count as one.
    static Timer repeating(Executor& executor, Seconds interval, Work work);

    void cancel();
    bool isActive() const { return m_handle && !m_handle->isCancelled(); }

private:
    explicit Timer(std::shared_ptr<TimerHandle> handle)
        : m_handle(std::move(handle))
    {
    }
    std::shared_ptr<TimerHandle> m_handle;
};

} // namespace quillon
