#pragma once
// A task group: child tasks that run at once and report their outcomes in the order they finish,
// and the two ways of waiting on them that the rest of the program uses, firstOf and allOf.
//
//     auto group = co_await TaskGroup<Reply>::begin();
//     group.add(ask(first));
//     group.addTimer(0.8);                      // an outcome of its own when nothing came first
//     Outcome outcome = co_await group.next();  // one at a time, in finishing order
//
// Threading: a group is made and driven by one task. Children start on that task's executor (the
// one current when the group begins) and may hop elsewhere; whatever thread a child ends on, the
// owner resumes on its own executor. add(), cancelAll() and the awaits may be called from the
// owner only; the group's bookkeeping is guarded by one lock so children can end on any thread.
//
// Cancellation: each child gets its own child of the owner's cancel token, so cancelling the owner
// cancels every child, and cancelAll() (or destroying the group) cancels them without cancelling
// the owner. A cancelled timer ends at once and reports nothing. next() stops waiting as soon as
// the owner is cancelled. Children are cancelled cooperatively: a child that ignores its token
// keeps running, and ended() waits for it.

#include "core/Task.h"

#include <deque>
#include <exception>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

namespace quillon {

// What one child gave.
template<typename T> struct GroupOutcome
{
    enum class Kind {
        None,       // no child is left to give one, or the owner was cancelled
        Value,      // a child returned `value`
        Error,      // a child threw `error`
        TimerFired, // a timer of addTimer() ran out
    };
    Kind kind = Kind::None;
    std::optional<T> value;
    std::exception_ptr error;
    // The child's place in the order of add() and addTimer() calls, from 0.
    std::size_t index = 0;
};

// Every error of an allOf, in the order the tasks were given.
struct GroupErrors : std::exception
{
    std::vector<std::exception_ptr> errors;
    const char* what() const noexcept override { return "tasks of a group failed"; }
};

namespace detail {

template<typename T> class GroupState : public std::enable_shared_from_this<GroupState<T>>
{
public:
    using Outcome = GroupOutcome<T>;

    GroupState(CancelToken owner, Executor& executor)
        : m_owner(std::move(owner))
        , m_executor(executor)
    {
    }

    void watchOwner()
    {
        std::weak_ptr<GroupState> weak = this->shared_from_this();
        m_ownerCancelled = m_owner.onCancel([weak] {
            if (auto self = weak.lock())
                self->ownerCancelled();
        });
    }

    void add(Task<T> task)
    {
        const CancelToken token = m_owner.child();
        std::size_t index;
        {
            std::lock_guard guard(m_lock);
            index = m_nextIndex++;
            ++m_running;
            m_tokens.push_back(token);
        }
        spawn(m_executor, runChild(this->shared_from_this(), std::move(task), index), token);
    }

    void addTimer(Seconds delay)
    {
        auto timer = std::make_shared<PendingTimer>();
        {
            std::lock_guard guard(m_lock);
            timer->index = m_nextIndex++;
            ++m_running;
            m_timers.push_back(timer);
        }
        std::weak_ptr<GroupState> weak = this->shared_from_this();
        const TimerHandle handle = m_executor.postAfter(delay, [weak, timer] {
            if (auto self = weak.lock())
                self->timerFired(timer);
        });
        std::lock_guard guard(m_lock);
        timer->handle = handle;
    }

    void cancelAll()
    {
        std::vector<CancelToken> tokens;
        std::unique_lock guard(m_lock);
        tokens.swap(m_tokens);
        for (const auto& timer : m_timers) {
            if (timer->done)
                continue;
            timer->handle.cancel();
            timer->done = true;
            --m_running;
        }
        wake(guard);
        for (const CancelToken& token : tokens)
            token.cancel();
    }

    // The awaiters hold a plain pointer: the owner keeps the group alive while it waits, and
    // g++ 12 destroys the temporaries of a co_await expression twice, so they must stay trivial.
    struct NextAwaiter
    {
        GroupState* group;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            std::lock_guard guard(group->m_lock);
            if (!group->m_ready.empty() || group->m_running == 0 || group->m_owner.isCancelled())
                return false;
            group->m_nextWaiter = {handle, &Executor::current()};
            return true;
        }
        Outcome await_resume()
        {
            std::lock_guard guard(group->m_lock);
            if (group->m_ready.empty())
                return {};
            Outcome outcome = std::move(group->m_ready.front());
            group->m_ready.pop_front();
            return outcome;
        }
    };

    struct EndedAwaiter
    {
        GroupState* group;
        bool await_ready() const noexcept { return false; }
        bool await_suspend(std::coroutine_handle<> handle)
        {
            std::lock_guard guard(group->m_lock);
            if (group->m_running == 0)
                return false;
            group->m_endWaiter = {handle, &Executor::current()};
            return true;
        }
        void await_resume() const noexcept {}
    };

private:
    struct PendingTimer
    {
        TimerHandle handle;
        std::size_t index = 0;
        bool done = false;
    };

    struct Waiter
    {
        std::coroutine_handle<> handle;
        Executor* executor = nullptr;
        explicit operator bool() const { return bool(handle); }
        void resume() const
        {
            executor->post([resumed = handle] { resumed.resume(); });
        }
    };

    static Task<void> runChild(std::shared_ptr<GroupState> group, Task<T> task, std::size_t index)
    {
        Outcome outcome;
        outcome.index = index;
        try {
            outcome.value.emplace(co_await task);
            outcome.kind = Outcome::Kind::Value;
        } catch (...) {
            outcome.error = std::current_exception();
            outcome.kind = Outcome::Kind::Error;
        }
        group->childEnded(std::move(outcome));
    }

    void timerFired(const std::shared_ptr<PendingTimer>& timer)
    {
        std::unique_lock guard(m_lock);
        if (timer->done)
            return;
        timer->done = true;
        --m_running;
        Outcome outcome;
        outcome.kind = Outcome::Kind::TimerFired;
        outcome.index = timer->index;
        m_ready.push_back(std::move(outcome));
        wake(guard);
    }

    void childEnded(Outcome outcome)
    {
        std::unique_lock guard(m_lock);
        --m_running;
        m_ready.push_back(std::move(outcome));
        wake(guard);
    }

    void ownerCancelled()
    {
        std::unique_lock guard(m_lock);
        wake(guard);
    }

    // Resumes the owner where it waits for something that has now happened.
    void wake(std::unique_lock<std::mutex>& guard)
    {
        const bool nextReady = !m_ready.empty() || m_running == 0 || m_owner.isCancelled();
        const Waiter next = nextReady ? std::exchange(m_nextWaiter, {}) : Waiter{};
        const Waiter ended = m_running == 0 ? std::exchange(m_endWaiter, {}) : Waiter{};
        guard.unlock();
        if (next)
            next.resume();
        if (ended)
            ended.resume();
    }

    const CancelToken m_owner;
    Executor& m_executor;
    CancelToken::Subscription m_ownerCancelled;
    std::mutex m_lock;
    // Guarded by m_lock from here on.
    std::size_t m_nextIndex = 0;
    int m_running = 0;
    std::deque<Outcome> m_ready;
    std::vector<CancelToken> m_tokens;
    std::vector<std::shared_ptr<PendingTimer>> m_timers;
    Waiter m_nextWaiter;
    Waiter m_endWaiter;
};

} // namespace detail

template<typename T> class TaskGroup
{
public:
    using Outcome = GroupOutcome<T>;
    using Kind = typename Outcome::Kind;

    // A group owned by the awaiting task: co_await TaskGroup<T>::begin().
    static Task<TaskGroup> begin()
    {
        const CancelToken owner = co_await currentCancelToken();
        co_return TaskGroup(owner, Executor::current());
    }

    TaskGroup(CancelToken owner, Executor& executor)
        : m_state(std::make_shared<detail::GroupState<T>>(std::move(owner), executor))
    {
        m_state->watchOwner();
    }
    TaskGroup(TaskGroup&&) noexcept = default;
    TaskGroup& operator=(TaskGroup&&) noexcept = default;
    // A group that goes away cancels what it still runs; their outcomes are dropped.
    ~TaskGroup()
    {
        if (m_state)
            m_state->cancelAll();
    }

    void add(Task<T> task) { m_state->add(std::move(task)); }
    void addTimer(double seconds) { m_state->addTimer(Seconds(seconds > 0 ? seconds : 0)); }
    void cancelAll() { m_state->cancelAll(); }

    // The next outcome, in the order children finish.
    typename detail::GroupState<T>::NextAwaiter next() { return {m_state.get()}; }
    // Resumes once every child has ended.
    typename detail::GroupState<T>::EndedAwaiter ended() { return {m_state.get()}; }

private:
    std::shared_ptr<detail::GroupState<T>> m_state;
};

// The first value of the tasks; the others are cancelled and awaited before it is returned.
// When every task fails, the first error (in finishing order) is rethrown; when the awaiting task
// is cancelled first, or there was no task, Cancelled is thrown.
template<typename T> Task<T> firstOf(std::vector<Task<T>> tasks)
{
    TaskGroup<T> group = co_await TaskGroup<T>::begin();
    for (Task<T>& task : tasks)
        group.add(std::move(task));
    std::exception_ptr firstError;
    while (true) {
        GroupOutcome<T> outcome = co_await group.next();
        if (outcome.kind == GroupOutcome<T>::Kind::Error) {
            if (!firstError)
                firstError = outcome.error;
            continue;
        }
        group.cancelAll();
        co_await group.ended();
        if (outcome.kind == GroupOutcome<T>::Kind::Value)
            co_return std::move(*outcome.value);
        const CancelToken owner = co_await currentCancelToken();
        if (owner.isCancelled() || !firstError)
            throw Cancelled();
        std::rethrow_exception(firstError);
    }
}

// Every task's value, in the order given, once all have ended. A failure does not stop the
// others; when any failed, GroupErrors carries every error instead.
template<typename T> Task<std::vector<T>> allOf(std::vector<Task<T>> tasks)
{
    TaskGroup<T> group = co_await TaskGroup<T>::begin();
    const std::size_t count = tasks.size();
    for (Task<T>& task : tasks)
        group.add(std::move(task));
    std::vector<std::optional<T>> values(count);
    std::vector<std::exception_ptr> errors(count);
    bool failed = false;
    while (true) {
        GroupOutcome<T> outcome = co_await group.next();
        if (outcome.kind == GroupOutcome<T>::Kind::None)
            break;
        if (outcome.kind == GroupOutcome<T>::Kind::Error) {
            errors[outcome.index] = outcome.error;
            failed = true;
        } else {
            values[outcome.index] = std::move(outcome.value);
        }
    }
    co_await group.ended();
    if (failed) {
        GroupErrors all;
        for (std::exception_ptr& error : errors) {
            if (error)
                all.errors.push_back(std::move(error));
        }
        throw all;
    }
    std::vector<T> results;
    results.reserve(count);
    for (std::optional<T>& value : values) {
        if (!value)
            throw Cancelled(); // the owner was cancelled before this task ended
        results.push_back(std::move(*value));
    }
    co_return results;
}

} // namespace quillon
