#pragma once
// withDeadline: the first of the operation's value and the time limit decides. On a timeout the
// operation is cancelled (cooperatively) and its later value dropped; the caller gets nullopt.
// The caller resumes on the executor it called from.

#include "core/Task.h"

#include <mutex>

namespace quillon {

namespace detail {

template<typename T> struct DeadlineOnce
{
    std::mutex lock;
    bool done = false;
    std::optional<T> value;
    std::coroutine_handle<> caller;
    Executor* callerExecutor = nullptr;
    CancelToken operationCancel;

    // True for exactly one of the two contenders.
    bool settle()
    {
        std::lock_guard guard(lock);
        return !std::exchange(done, true);
    }
    void resumeCaller()
    {
        auto handle = caller;
        callerExecutor->post([handle] { handle.resume(); });
    }
};

template<typename T>
Task<void> deliverIfFirst(std::shared_ptr<DeadlineOnce<T>> once, Task<T> operation)
{
    T value = co_await operation;
    if (once->settle()) {
        once->value.emplace(std::move(value));
        once->resumeCaller();
    }
}

template<typename T> struct DeadlineAwaiter
{
    std::shared_ptr<DeadlineOnce<T>> once;
    Task<T> operation;
    double limit;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        once->caller = handle;
        once->callerExecutor = &Executor::current();
        spawn(pool(), deliverIfFirst(once, std::move(operation)), once->operationCancel);
        auto shared = once;
        once->callerExecutor->postAfter(Seconds(limit > 0 ? limit : 0), [shared] {
            if (shared->settle()) {
                shared->operationCancel.cancel();
                shared->resumeCaller();
            }
        });
    }
    void await_resume() const noexcept {}
};

} // namespace detail

template<typename T> Task<std::optional<T>> withDeadline(double limitSeconds, Task<T> operation)
{
    auto once = std::make_shared<detail::DeadlineOnce<T>>();
    // A named awaiter: g++ 12 mishandles aggregate temporaries inside co_await.
    detail::DeadlineAwaiter<T> awaiter{once, std::move(operation), limitSeconds};
    co_await awaiter;
    co_return std::move(once->value);
}

} // namespace quillon
