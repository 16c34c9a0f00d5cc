#pragma once
// Where work runs: the main executor (the Qt event loop), serial queues and the general pool.
// Each can run work now or after a delay; delayed work can be cancelled through its handle.

#include "core/CancelToken.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace quillon {

using Seconds = std::chrono::duration<double>;
using Work = std::function<void()>;

// Cancels delayed work that has not started yet; copies share one flag.
class TimerHandle
{
public:
    TimerHandle()
        : m_cancelled(std::make_shared<std::atomic<bool>>(false))
    {
    }
    void cancel() const { m_cancelled->store(true); }
    bool isCancelled() const { return m_cancelled->load(); }

private:
    std::shared_ptr<std::atomic<bool>> m_cancelled;
};

// Thrown into a task whose next step was handed to an executor that is stopping: the task fails
// at once instead of waiting for a resumption that would never run. Being a cancellation, it ends
// a spawned task quietly.
struct ExecutorStopped : Cancelled
{
    const char* what() const noexcept override { return "the executor is stopping"; }
};

class Executor
{
public:
    virtual ~Executor() = default;
    virtual void post(Work work) = 0;
    virtual TimerHandle postAfter(Seconds delay, Work work) = 0;
    // postAfter for the resumption of a suspended task: an executor that is stopping refuses it
    // (nullopt, nothing queued) rather than dropping it, so the caller can fail the task.
    virtual std::optional<TimerHandle> tryPostAfter(Seconds delay, Work work)
    {
        return postAfter(delay, std::move(work));
    }
    virtual std::string label() const = 0;

    // The executor running the calling thread's current work; the main executor when the thread
    // runs no executor's work (the test thread, the entry before the event loop).
    static Executor& current();

protected:
    // Runs one piece of work with `current()` set to this executor.
    void runAsCurrent(const Work& work);
};

// The main thread's executor. Work runs from the Qt event loop, or in virtual time from advance().
// State that the interface and the dictation state machine own lives here: it is read and changed
// only by work on the main executor, so it needs no lock. Workers never touch it; they post their
// results back with mainExecutor().post(...).
Executor& mainExecutor();

// For code that owns main-executor state: throws std::logic_error (a programming error) when
// called from work of any other executor.
void requireMainExecutor(const char* where);

// The general pool for work that needs no order: the virtual one under VirtualTime, else the
// WorkerExecutor in place (the application's services own one; an executable without them puts
// a ScopedGeneralPool in place). With neither, the process ends: a pool made here would keep its
// threads past everything its work uses.
Executor& pool();

// One thread, first in first out, named like "quillon.telemetry". Under virtual time its work runs
// on the test thread, in order of virtual time.
class SerialQueue : public Executor
{
public:
    explicit SerialQueue(std::string label);
    ~SerialQueue() override;
    SerialQueue(const SerialQueue&) = delete;
    SerialQueue& operator=(const SerialQueue&) = delete;

    void post(Work work) override;
    TimerHandle postAfter(Seconds delay, Work work) override;
    std::optional<TimerHandle> tryPostAfter(Seconds delay, Work work) override;
    std::string label() const override { return m_label; }

private:
    std::string m_label;
    std::unique_ptr<Executor> m_backend;
};

} // namespace quillon
