#pragma once
// Running a task to its end from a test: on the real main loop (with a time limit, for real I/O
// such as the loopback mock backend), or in virtual time.

#include "core/Task.h"
#include "core/VirtualTime.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>
#include <QTimer>

#include <exception>
#include <memory>
#include <optional>
#include <stdexcept>

namespace quillon::testing {

template<typename T> struct TaskOutcome
{
    bool done = false;
    std::optional<T> value;
    std::exception_ptr error;

    // The value, or the task's error rethrown.
    T get()
    {
        if (error)
            std::rethrow_exception(error);
        return std::move(*value);
    }
};

template<typename T>
Task<void> captureOutcome(Task<T> task, std::shared_ptr<TaskOutcome<T>> outcome)
{
    try {
        outcome->value.emplace(co_await task);
    } catch (...) {
        outcome->error = std::current_exception();
    }
    outcome->done = true;
}

// Spawns the task on the main executor and serves the Qt event loop until it ends; throws
// std::runtime_error when it has not ended within the limit.
template<typename T>
std::shared_ptr<TaskOutcome<T>> runOnMainLoop(Task<T> task, double limitSeconds = 10)
{
    auto outcome = std::make_shared<TaskOutcome<T>>();
    QEventLoop loop;
    spawn(mainExecutor(), captureOutcome(std::move(task), outcome),
          [guard = QPointer<QEventLoop>(&loop)] {
              if (guard)
                  guard->quit();
          });
    QTimer::singleShot(int(limitSeconds * 1000), &loop, &QEventLoop::quit);
    if (!outcome->done)
        loop.exec();
    if (!outcome->done)
        throw std::runtime_error("the task did not end within its time limit");
    return outcome;
}

// Spawns the task on the main executor and advances virtual time step by step until it ends or
// the limit has passed.
template<typename T>
std::shared_ptr<TaskOutcome<T>> runInVirtualTime(VirtualTime& time, Task<T> task,
                                                 double limitSeconds = 120, double step = 0.1)
{
    auto outcome = std::make_shared<TaskOutcome<T>>();
    spawn(mainExecutor(), captureOutcome(std::move(task), outcome));
    for (double waited = 0; !outcome->done && waited <= limitSeconds; waited += step)
        time.advance(step);
    return outcome;
}

} // namespace quillon::testing
