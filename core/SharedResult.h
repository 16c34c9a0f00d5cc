#pragma once
// A result that any number of tasks can wait for: the work that produces it settles it once, and
// every waiter resumes on the executor it waited from. This is how callers join an operation that
// is already running (one model load, one download) instead of starting it again.
//
//     auto result = std::make_shared<SharedResult<int>>();
//     ... result->succeed(42) on any thread ...
//     int value = co_await result->wait();

#include "core/Executor.h"

#include <coroutine>
#include <exception>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace quillon {

template<typename T> class SharedResult
{
    using Stored = std::conditional_t<std::is_void_v<T>, bool, T>;

public:
    template<typename U = T>
    requires(!std::is_void_v<U>) void succeed(U value)
    {
        settle([&] { m_value.emplace(std::move(value)); });
    }
    template<typename U = T>
    requires std::is_void_v<U>
    void succeed()
    {
        settle([&] { m_value.emplace(true); });
    }
    void fail(std::exception_ptr error)
    {
        settle([&] { m_error = std::move(error); });
    }

    bool isSettled() const
    {
        std::lock_guard guard(m_lock);
        return m_settled;
    }

    struct Awaiter
    {
        SharedResult* result;
        bool await_ready() const noexcept { return result->isSettled(); }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            std::lock_guard guard(result->m_lock);
            if (result->m_settled)
                return false;
            result->m_waiters.push_back({handle, &Executor::current()});
            return true;
        }
        T await_resume() const
        {
            std::lock_guard guard(result->m_lock);
            if (result->m_error)
                std::rethrow_exception(result->m_error);
            if constexpr (!std::is_void_v<T>)
                return *result->m_value;
        }
    };
    // The caller keeps the SharedResult alive while it waits (hold the shared_ptr).
    Awaiter wait() { return Awaiter{this}; }

private:
    struct Waiter
    {
        std::coroutine_handle<> handle;
        Executor* executor;
    };

    template<typename Store> void settle(Store store)
    {
        std::vector<Waiter> waiters;
        {
            std::lock_guard guard(m_lock);
            if (m_settled)
                return;
            store();
            m_settled = true;
            waiters.swap(m_waiters);
        }
        for (const Waiter& waiter : waiters)
            waiter.executor->post([handle = waiter.handle] { handle.resume(); });
    }

    mutable std::mutex m_lock;
    // Guarded by m_lock.
    bool m_settled = false;
    std::optional<Stored> m_value;
    std::exception_ptr m_error;
    std::vector<Waiter> m_waiters;
};

} // namespace quillon
