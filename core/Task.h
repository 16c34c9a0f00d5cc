#pragma once
// Coroutine tasks: lazy, awaitable, carrying exceptions and a cooperative cancel token that awaited
// child tasks inherit.
//
//     Task<int> answer() { co_await after(0.15s); co_return 42; }
//     spawn(mainExecutor(), answer(), [](int value) { ... });

#include "core/CancelToken.h"
#include "core/Executor.h"

#include <atomic>
#include <coroutine>
#include <cstdio>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <type_traits>
#include <utility>

namespace quillon {

template<typename T> class Task;

namespace detail {

struct PromiseBase
{
    std::coroutine_handle<> continuation;
    std::exception_ptr error;
    CancelToken cancel;
    // Set by setCancelToken: the awaiting task's token does not replace this one.
    bool ownCancel = false;

    std::suspend_always initial_suspend() noexcept { return {}; }

    struct FinalAwaiter
    {
        bool await_ready() noexcept { return false; }
        template<typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> self) noexcept
        {
            auto next = self.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { error = std::current_exception(); }
};

template<typename T> struct Promise : PromiseBase
{
    std::optional<T> value;
    Task<T> get_return_object();
    template<typename U> void return_value(U&& result) { value.emplace(std::forward<U>(result)); }
    T take()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

template<> struct Promise<void> : PromiseBase
{
    Task<void> get_return_object();
    void return_void() {}
    void take()
    {
        if (error)
            std::rethrow_exception(error);
    }
};

} // namespace detail

template<typename T = void> class [[nodiscard]] Task
{
public:
    using promise_type = detail::Promise<T>;
    using Handle = std::coroutine_handle<promise_type>;

    explicit Task(Handle handle)
        : m_handle(handle)
    {
    }
    Task(Task&& other) noexcept
        : m_handle(std::exchange(other.m_handle, {}))
    {
    }
    Task& operator=(Task&& other) noexcept
    {
        if (this != &other) {
            if (m_handle)
                m_handle.destroy();
            m_handle = std::exchange(other.m_handle, {});
        }
        return *this;
    }
    Task(const Task&) = delete;
    Task& operator=(const Task&) = delete;
    ~Task()
    {
        if (m_handle)
            m_handle.destroy();
    }

    // A token of the task's own, kept when it is awaited (give it a child of the caller's token
    // to stop it with the caller too).
    void setCancelToken(CancelToken token)
    {
        m_handle.promise().cancel = std::move(token);
        m_handle.promise().ownCancel = true;
    }

    struct Awaiter
    {
        Handle handle;
        bool await_ready() const noexcept { return !handle || handle.done(); }
        template<typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept
        {
            handle.promise().continuation = parent;
            if constexpr (std::is_base_of_v<detail::PromiseBase, P>)
                if (!handle.promise().ownCancel)
                    handle.promise().cancel = parent.promise().cancel;
            return handle;
        }
        T await_resume() { return handle.promise().take(); }
    };
    Awaiter operator co_await() noexcept { return Awaiter{m_handle}; }

private:
    Handle m_handle;
};

namespace detail {

template<typename T> Task<T> Promise<T>::get_return_object()
{
    return Task<T>(std::coroutine_handle<Promise<T>>::from_promise(*this));
}

inline Task<void> Promise<void>::get_return_object()
{
    return Task<void>(std::coroutine_handle<Promise<void>>::from_promise(*this));
}

// A self-destroying coroutine that owns a spawned task until it ends.
struct Detached
{
    struct promise_type
    {
        Detached get_return_object() noexcept { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept
        {
            // A spawned task's failure has nobody to report to: that is a programming error.
            try {
                throw;
            } catch (const std::exception& error) {
                std::fprintf(stderr, "unhandled error in task: %s\n", error.what());
            } catch (...) {
                std::fprintf(stderr, "unhandled error in task\n");
            }
            std::terminate();
        }
    };
};

// A task that ends as cancelled (its wait was cut short, or it threw Cancelled) has no value for
// `done`: it simply ends.
template<typename T, typename Done> Detached runDetached(Task<T> task, Done done)
{
    if constexpr (std::is_void_v<T>) {
        try {
            co_await task;
        } catch (const Cancelled&) {
            co_return;
        }
        done();
    } else {
        std::optional<T> value;
        try {
            value.emplace(co_await task);
        } catch (const Cancelled&) {
            co_return;
        }
        done(std::move(*value));
    }
}

} // namespace detail

// Starts a task on an executor; `done` receives its value there.
template<typename T, typename Done>
void spawn(Executor& executor, Task<T> task, Done done, CancelToken cancel = {})
{
    task.setCancelToken(std::move(cancel));
    auto shared = std::make_shared<Task<T>>(std::move(task));
    executor.post([shared, done = std::move(done)]() mutable {
        detail::runDetached(std::move(*shared), std::move(done));
    });
}

inline void spawn(Executor& executor, Task<void> task, CancelToken cancel = {})
{
    spawn(
        executor, std::move(task), [] {}, std::move(cancel));
}

namespace detail {

// One resumption of a sleeping coroutine, claimed by whichever comes first: its timer or the
// cancellation of its token.
struct Wake
{
    std::coroutine_handle<> handle;
    std::atomic<bool> claimed{false};
    std::mutex lock;
    // Guarded by `lock`: held here, not by the awaiter, which may be gone before it is made.
    CancelToken::Subscription subscription;
    void resumeOnce()
    {
        if (!claimed.exchange(true))
            handle.resume();
    }
};

} // namespace detail

// co_await after(seconds): resumes on the same executor once the delay has passed. When the
// awaiting task is cancelled (or already is) the wait ends at once, still on that executor, by
// throwing Cancelled: the task completes as cancelled, so no loop can spin on a wait that no
// longer waits. A task that must tidy up on cancellation catches Cancelled and rethrows it.
struct AfterAwaiter
{
    Seconds delay;
    Executor* executor;
    std::shared_ptr<detail::Wake> wake;
    // Set while suspended and emptied on resumption, like the members above.
    std::optional<CancelToken> cancel;
    bool refused = false; // the executor is stopping and took no timer

    bool await_ready() const noexcept { return false; }
    template<typename P> bool await_suspend(std::coroutine_handle<P> handle)
    {
        if constexpr (std::is_base_of_v<detail::PromiseBase, P>) {
            cancel = handle.promise().cancel;
            if (cancel->isCancelled())
                return false;
        }
        wake = std::make_shared<detail::Wake>();
        wake->handle = handle;
        // Once the timer is posted the task may already resume on another thread and this
        // awaiter be gone: only a refusal may touch it, everything else uses the locals.
        const std::shared_ptr<detail::Wake> waking = wake;
        Executor* const resumeOn = executor;
        const std::optional<CancelToken> token = cancel;
        const std::optional<TimerHandle> timer =
            resumeOn->tryPostAfter(delay, [waking] { waking->resumeOnce(); });
        if (!timer) {
            refused = true;
            return false;
        }
        if (token) {
            std::lock_guard guard(waking->lock);
            waking->subscription = token->onCancel([waking, timer = *timer, resumeOn] {
                timer.cancel();
                resumeOn->post([waking] { waking->resumeOnce(); });
            });
        }
        return true;
    }
    void await_resume()
    {
        if (refused)
            throw ExecutorStopped();
        if (wake) {
            std::lock_guard guard(wake->lock);
            wake->subscription.reset();
        }
        const bool cancelled = cancel && cancel->isCancelled();
        cancel.reset();
        if (cancelled)
            throw Cancelled();
    }
};

inline AfterAwaiter after(Seconds delay)
{
    return AfterAwaiter{delay, &Executor::current(), {}, {}, false};
}

// co_await on(executor): continues on that executor; throws ExecutorStopped, without moving,
// when that executor is stopping.
struct OnAwaiter
{
    Executor* executor;
    bool refused = false;
    bool await_ready() const noexcept { return false; }
    bool await_suspend(std::coroutine_handle<> handle)
    {
        // Once the resumption is queued the task may already run elsewhere and this awaiter be
        // gone: only a refusal may touch it.
        if (executor->tryPostAfter(Seconds(0), [handle] { handle.resume(); }))
            return true;
        refused = true;
        return false;
    }
    void await_resume() const
    {
        if (refused)
            throw ExecutorStopped();
    }
};

inline OnAwaiter on(Executor& executor)
{
    return OnAwaiter{&executor, false};
}

// co_await currentCancelToken(): the running task's token, without suspending.
struct CancelTokenAwaiter
{
    CancelToken token;
    bool await_ready() const noexcept { return false; }
    template<typename P> bool await_suspend(std::coroutine_handle<P> self) noexcept
    {
        token = self.promise().cancel;
        return false;
    }
    CancelToken await_resume() const noexcept { return token; }
};

inline CancelTokenAwaiter currentCancelToken()
{
    return {};
}

} // namespace quillon
