#include "core/Executor.h"

#include "core/Clock.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "core/WorkerExecutor.h"

#include <QCoreApplication>
#include <QTimer>

#include <stdexcept>
#include <thread>

namespace quillon {

namespace {

thread_local Executor* t_current = nullptr;

// Runs work from the Qt event loop of the application object's thread.
class QtMainExecutor : public Executor
{
public:
    void post(Work work) override
    {
        auto* app = QCoreApplication::instance();
        Q_ASSERT_X(app, "mainExecutor", "no application object");
        QMetaObject::invokeMethod(
            app, [this, work = std::move(work)] { runAsCurrent(work); }, Qt::QueuedConnection);
    }

    TimerHandle postAfter(Seconds delay, Work work) override
    {
        TimerHandle handle;
        const int milliseconds = static_cast<int>(std::max(0.0, delay.count()) * 1000.0 + 0.5);
        post([this, handle, milliseconds, work = std::move(work)] {
            QTimer::singleShot(milliseconds, QCoreApplication::instance(), [this, handle, work] {
                if (!handle.isCancelled())
                    runAsCurrent(work);
            });
        });
        return handle;
    }

    std::string label() const override { return "main"; }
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

void Executor::runAsCurrent(const Work& work)
{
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
    if (&Executor::current() != &mainExecutor())
        throw std::logic_error(std::string(where) + " runs on the main executor only, not on " +
                               Executor::current().label());
}

Executor& pool()
{
    if (Executor* virtualPool = VirtualTime::installedPool())
        return *virtualPool;
    if (WorkerExecutor* owned = ScopedOverride<WorkerExecutor>::active())
        return *owned;
    // Code run without the application's services (a unit test) gets a pool of its own.
    static WorkerExecutor workers(
        "quillon.pool", static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
    return workers;
}

const Clock& currentClock()
{
    if (const Clock* virtualClock = VirtualTime::installedClock())
        return *virtualClock;
    static SystemClock system;
    return system;
}

SerialQueue::SerialQueue(std::string label)
    : m_label(std::move(label))
{
    if (auto* virtualTime = VirtualTime::installed())
        m_backend = virtualTime->makeQueue(m_label);
    else
        m_backend = std::make_unique<WorkerExecutor>(m_label, 1);
}

SerialQueue::~SerialQueue() = default;

void SerialQueue::post(Work work)
{
    m_backend->post([this, work = std::move(work)] { runAsCurrent(work); });
}

TimerHandle SerialQueue::postAfter(Seconds delay, Work work)
{
    return m_backend->postAfter(delay, [this, work = std::move(work)] { runAsCurrent(work); });
}

} // namespace quillon
