#pragma once
// A deadline for work that must stay on the main executor (the recorder's start and stop): the
// operation runs as its own task on the main executor and the first of its end and the time
// limit resumes the caller. A late end is dropped; its error, if any, with it.

#include "core/Result.h"
#include "core/Task.h"
#include "services/L.h"

#include <memory>

namespace quillon::app {

struct DeadlineOutcome
{
    bool finished = false; // the operation ended before the limit
    Status status;         // how it ended
    bool succeeded() const { return finished && status.ok(); }
};

namespace detail {

struct MainDeadlineState
{
    bool settled = false;
    DeadlineOutcome outcome;
    std::coroutine_handle<> caller;
};

inline Task<void> runToState(std::shared_ptr<MainDeadlineState> state, Task<Status> operation)
{
    Status status;
    try {
        status = co_await operation;
    } catch (const Cancelled&) {
        // The operation gives its failures as its Status; a stopped one still ends the wait.
        status = Error{ErrorKind::Cancelled, L("status.cancelled")};
    }
    if (state->settled)
        co_return;
    state->settled = true;
    state->outcome = {true, status};
    mainExecutor().post([handle = state->caller] { handle.resume(); });
}

struct MainDeadlineAwaiter
{
    std::shared_ptr<MainDeadlineState> state;
    Task<Status> operation;
    double limit;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<> handle)
    {
        state->caller = handle;
        spawn(mainExecutor(), runToState(state, std::move(operation)));
        mainExecutor().postAfter(Seconds(limit), [state = state] {
            if (state->settled)
                return;
            state->settled = true;
            state->caller.resume();
        });
    }
    void await_resume() const noexcept {}
};

} // namespace detail

// Runs the operation while holding its owner, so an operation a deadline gave up on can still
// finish later without touching a destroyed owner.
template<typename Owner>
Task<Status> keepingAlive([[maybe_unused]] std::shared_ptr<Owner> owner, Task<Status> operation)
{
    co_return co_await operation;
}

// Must be awaited from a task on the main executor.
inline Task<DeadlineOutcome> withMainDeadline(double limitSeconds, Task<Status> operation)
{
    auto state = std::make_shared<detail::MainDeadlineState>();
    detail::MainDeadlineAwaiter awaiter{state, std::move(operation), limitSeconds};
    co_await awaiter;
    co_return state->outcome;
}

} // namespace quillon::app
