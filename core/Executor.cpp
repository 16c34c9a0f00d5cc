/*
 * Decides which executor, pool and clock the calling code gets, and runs work with its executor
 * recorded as the thread's current one. mainExecutor(), pool() and currentClock() ask VirtualTime
 * first on each call and fall back to the real ones. Main work goes through the Qt event queue;
 * delayed main work is queued first and then armed there as a timer. A SerialQueue hands its work
 * to a backend chosen at construction, wrapped so that current() names the queue.
 */
#include "core/Executor.h"

#include "core/Clock.h"
#include "core/QueuedHandOver.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "core/WorkerExecutor.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <limits>
#include <stdexcept>

namespace quillon {

namespace {

thread_local Executor* t_current = nullptr;

// Runs work from the Qt event loop of the application object's thread.
class QtMainExecutor : public Executor
{
public:
    void post(Work work) override
    {
        // Once the application object is gone its event loop has ended for good: work posted
        // then (a pool's work finishing while the process ends) could never run.
        auto* app = QCoreApplication::instance();
        if (!app)
            return;
        // Announced after the check above, so that dropped work leaves no hand-over open; the
        // queued call closes it before the work starts.
        detail::handingOver(this);
        QMetaObject::invokeMethod(
            app,
            [this, work = std::move(work)] {
                detail::handedOver(this);
                runAsCurrent(work);
            },
            Qt::QueuedConnection);
    }

    TimerHandle postAfter(Seconds delay, Work work) override
    {
        TimerHandle handle;
        // Fixed before the post, so time spent waiting in the event queue counts towards the
        // delay.
        const auto due = std::chrono::steady_clock::now() + steadyDelay(delay);
        post([this, handle, due, work = std::move(work)] { arm(due, handle, work); });
        return handle;
    }

    // A task resuming here after the application object is gone fails instead of waiting for a
    // loop that will never run it.
    std::optional<TimerHandle> tryPostAfter(Seconds delay, Work work) override
    {
        if (!QCoreApplication::instance())
            return std::nullopt;
        return postAfter(delay, std::move(work));
    }

    std::string label() const override { return "main"; }

private:
    // A QTimer counts in int milliseconds, about 24.8 days: a longer delay waits in legs.
    void arm(std::chrono::steady_clock::time_point due, const TimerHandle& handle, Work work)
    {
        using std::chrono::milliseconds;
        const auto left = std::chrono::ceil<milliseconds>(due - std::chrono::steady_clock::now());
        // A 30-day delay is 2,592,000,000 ms: the first leg takes 2,147,483,647 ms, then arm()
        // measures again and runs the work after the remaining 5.1 days or so. A delay already
        // past gives 0.
        const auto leg =
            std::clamp<milliseconds::rep>(left.count(), 0, std::numeric_limits<int>::max());
        const bool last = left.count() <= std::numeric_limits<int>::max();
        QTimer::singleShot(int(leg), QCoreApplication::instance(),
                           [this, due, handle, work = std::move(work), last] {
                               // Cancelling sets a flag and leaves the timer running: cancelled
                               // work is held until its current leg ends and is then dropped here.
                               if (handle.isCancelled())
                                   return;
                               if (last)
                                   runAsCurrent(work);
                               else
                                   arm(due, handle, work);
                           });
    }
};

class SystemClock : public Clock
{
public:
    double uptime() const override
    {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    double hostTime() const override { return uptime(); }
    WallTime wallTime() const override { return std::chrono::system_clock::now(); }
};

} // namespace

// Zero, negative and NaN delays all fail the test `> 0` and become no delay. The cap keeps the
// cast in range: 100 years is about 3.15e18 ns, and a signed 64-bit count ends near 9.22e18.
std::chrono::steady_clock::duration steadyDelay(Seconds delay)
{
    constexpr Seconds kLongest(100.0 * 365 * 24 * 3600);
    if (!(delay.count() > 0))
        return {};
    return std::chrono::duration_cast<std::chrono::steady_clock::duration>(
        std::min(delay, kLongest));
}

void Executor::runAsCurrent(const Work& work)
{
    // Restored rather than cleared because calls can nest, as when work runs a Qt event loop of
    // its own that delivers further work.
    Executor* previous = t_current;
    t_current = this;
    work();
    t_current = previous;
}

Executor& Executor::current()
{
    return t_current ? *t_current : mainExecutor();
}

Executor& mainExecutor()
{
    if (Executor* virtualMain = VirtualTime::installedMain())
        return *virtualMain;
    static QtMainExecutor main;
    return main;
}

void requireMainExecutor(const char* where)
{
    // Executors are compared by address. A thread running no executor's work passes, since
    // current() then gives the main executor.
    if (&Executor::current() != &mainExecutor())
        throw std::logic_error(std::string(where) + " runs on the main executor only, not on " +
                               Executor::current().label());
}

Executor& pool()
{
    if (Executor* virtualPool = VirtualTime::installedPool())
        return *virtualPool;
    return ScopedOverride<WorkerExecutor>::required("worker pool");
}

const Clock& currentClock()
{
    if (const Clock* virtualClock = VirtualTime::installedClock())
        return *virtualClock;
    // Never destroyed: work on the pool, which outlives static teardown, may still ask the time.
    static const SystemClock* const system = new SystemClock;
    return *system;
}

SerialQueue::SerialQueue(std::string label)
    : m_label(std::move(label))
{
    // Chosen once: a queue keeps this backend even if virtual time is installed or removed later.
    // The single worker thread is what gives the real queue its order.
    if (auto* virtualTime = VirtualTime::installed())
        m_backend = virtualTime->makeQueue(m_label);
    else
        m_backend = std::make_unique<WorkerExecutor>(m_label, 1);
}

SerialQueue::~SerialQueue() = default;

void SerialQueue::post(Work work)
{
    // The wrapper holds a plain `this`, so it must not run after the queue is gone.
    m_backend->post([this, work = std::move(work)] { runAsCurrent(work); });
}

TimerHandle SerialQueue::postAfter(Seconds delay, Work work)
{
    return m_backend->postAfter(delay, [this, work = std::move(work)] { runAsCurrent(work); });
}

std::optional<TimerHandle> SerialQueue::tryPostAfter(Seconds delay, Work work)
{
    // Passes on the backend's refusal; the base version calls postAfter and could never return
    // nullopt.
    return m_backend->tryPostAfter(delay, [this, work = std::move(work)] { runAsCurrent(work); });
}

} // namespace quillon
