#pragma once
// withDeadline: the first of the operation's value and the time limit decides.
//
// The operation starts on the caller's executor, with a child of the caller's cancel token; the
// caller resumes there too. When the value comes first the timer is cancelled and the value
// returned; when the operation throws first its exception reaches the caller. When the time limit
// comes first, or the caller is cancelled, the operation is cancelled (cooperatively), its later
// value dropped, and the caller gets nullopt at once, without waiting for the operation to stop.

#include "core/TaskGroup.h"

namespace quillon {

template<typename T> Task<std::optional<T>> withDeadline(double limitSeconds, Task<T> operation)
{
    TaskGroup<T> group = co_await TaskGroup<T>::begin();
    group.add(std::move(operation));
    group.addTimer(limitSeconds);
    GroupOutcome<T> outcome = co_await group.next();
    group.cancelAll();
    if (outcome.kind == GroupOutcome<T>::Kind::Error)
        std::rethrow_exception(outcome.error);
    co_return std::move(outcome.value);
}

} // namespace quillon
