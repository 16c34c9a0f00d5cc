#pragma once
// A result that any number of tasks can wait for: the work that produces it settles it once, and
// every waiter resumes on the executor it waited from. This is how callers join an operation that
// is already running (one model load, one download) instead of starting it again, and how work
// handed to another thread gives back its value.
//
//     auto result = std::make_shared<SharedResult<int>>();
//     ... result->succeed(42) on any thread ...
//     int value = co_await result->wait();               // in a task: cancellable
//     std::optional<int> got = result->waitUntil(limit); // code that cannot suspend: bounded
//
// Threading: every member may be called from any thread; the state is guarded by one lock.

#include "core/Clock.h"
#include "core/Task.h"
#include "core/VirtualTime.h"

#include <algorithm>
#include <condition_variable>
#include <coroutine>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <vector>

namespace quillon {

namespace detail {

// One waiting task's resumption, claimed by whichever comes first: the settling or the
// cancellation of the task's token.
struct ResultWake
{
    std::coroutine_handle<> handle;
    Executor* executor = nullptr;
    std::atomic<bool> claimed{false};
    std::mutex lock; // guards subscription, set by the waiter while a resumption may run
    CancelToken::Subscription subscription;

    void resumeOnce()
    {
        if (!claimed.exchange(true))
            executor->post([resumed = handle] { resumed.resume(); });
    }
};

} // namespace detail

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

    // What a blocking wait gives: the value, or nothing when the result was not settled in time;
    // for a result without a value, whether it was settled.
    using Waited = std::conditional_t<std::is_void_v<T>, bool, std::optional<T>>;

    // co_await wait(): the value, or the error rethrown, once settled. When the waiting task is
    // cancelled first (or already is), the wait ends at once on its executor by throwing
    // Cancelled, as after() does; the result itself is untouched. The caller keeps the
    // SharedResult alive while it waits (hold the shared_ptr).
    Task<T> wait()
    {
        const CancelToken cancel = co_await currentCancelToken();
        // Named: g++ 12 destroys the temporaries of a co_await expression twice.
        Awaiter settled{this, cancel, {}};
        co_return co_await settled;
    }

    // For code that cannot suspend, on a result settled by executors' work: blocks until it is
    // settled or the program's clock reaches `deadline` (uptime seconds); the error is rethrown.
    // Under virtual time the work due meanwhile runs on this thread, step by step, so the result
    // arrives as it would on the real clock.
    Waited waitUntil(double deadline) const { return waited(settledBy(deadline)); }
    // The same on the real clock, for a result settled by a thread of its own, which virtual
    // time does not run.
    Waited waitFor(Seconds limit) const { return waited(settledWithin(limit)); }

private:
    // How far virtual time moves between two looks at the result.
    static constexpr double kVirtualStep = 0.01;

    struct Awaiter
    {
        SharedResult* result;
        CancelToken cancel; // the waiting task's
        std::shared_ptr<detail::ResultWake> wake;

        bool await_ready() const { return result->isSettled() || cancel.isCancelled(); }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            wake = std::make_shared<detail::ResultWake>();
            wake->handle = handle;
            wake->executor = &Executor::current();
            // From here on the task may resume elsewhere and this awaiter be gone: only the
            // locals are used.
            const std::shared_ptr<detail::ResultWake> waiting = wake;
            const CancelToken token = cancel;
            {
                std::lock_guard guard(result->m_lock);
                if (result->m_settled)
                    return false;
                result->m_waiters.push_back(waiting);
            }
            std::lock_guard guard(waiting->lock);
            waiting->subscription = token.onCancel([waiting] { waiting->resumeOnce(); });
            return true;
        }
        T await_resume()
        {
            if (wake) {
                std::lock_guard guard(wake->lock);
                wake->subscription.reset();
            }
            std::lock_guard guard(result->m_lock);
            if (!result->m_settled)
                throw Cancelled();
            if (result->m_error)
                std::rethrow_exception(result->m_error);
            if constexpr (!std::is_void_v<T>)
                return *result->m_value;
        }
    };

    bool settledBy(double deadline) const
    {
        if (VirtualTime* time = VirtualTime::installed()) {
            if (isSettled())
                return true;
            if (time->now() >= deadline)
                return false;
            // What is due now first, so work that settles at once moves no time.
            time->runPending();
            while (!isSettled() && time->now() < deadline)
                time->advance(std::min(kVirtualStep, deadline - time->now()));
            return isSettled();
        }
        return settledWithin(Seconds(deadline - currentClock().uptime()));
    }

    bool settledWithin(Seconds limit) const
    {
        std::unique_lock guard(m_lock);
        return m_settledNow.wait_for(guard, std::max(limit, Seconds(0)),
                                     [this] { return m_settled; });
    }

    Waited waited(bool settled) const
    {
        if (!settled)
            return Waited();
        std::lock_guard guard(m_lock);
        if (m_error)
            std::rethrow_exception(m_error);
        if constexpr (std::is_void_v<T>)
            return true;
        else
            return m_value;
    }

    template<typename Store> void settle(Store store)
    {
        std::vector<std::shared_ptr<detail::ResultWake>> waiters;
        {
            std::lock_guard guard(m_lock);
            if (m_settled)
                return;
            store();
            m_settled = true;
            waiters.swap(m_waiters);
        }
        m_settledNow.notify_all();
        for (const auto& waiter : waiters)
            waiter->resumeOnce();
    }

    mutable std::mutex m_lock;
    mutable std::condition_variable m_settledNow; // told once m_settled is set
    // Guarded by m_lock.
    bool m_settled = false;
    std::optional<Stored> m_value;
    std::exception_ptr m_error;
    std::vector<std::shared_ptr<detail::ResultWake>> m_waiters;
};

} // namespace quillon
