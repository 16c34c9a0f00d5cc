#include "core/EventLoopQueue.h"

#include "core/QueuedHandOver.h"
#include "core/VirtualTime.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace quillon {

// What the thread and the posting side share. `context` lives on the loop's thread; work is
// queued to it, so it runs there in posting order.
struct EventLoopQueue::Loop
{
    std::mutex lock; // guards context and ready
    std::condition_variable started;
    QPointer<QObject> context;
    QPointer<QEventLoop> eventLoop;
    bool ready = false;
    // Cleared when the queue is destroyed from its own thread: the work still queued is dropped,
    // as its executor is gone.
    std::atomic<bool> alive{true};
};

EventLoopQueue::EventLoopQueue(std::string label)
    : m_label(std::move(label))
{
    if (auto* virtualTime = VirtualTime::installed()) {
        m_virtual = virtualTime->makeQueue(m_label);
        return;
    }
    m_loop = std::make_shared<Loop>();
    m_thread = std::thread([loop = m_loop] {
        QEventLoop eventLoop;
        QObject context;
        {
            std::lock_guard guard(loop->lock);
            loop->context = &context;
            loop->eventLoop = &eventLoop;
            loop->ready = true;
        }
        loop->started.notify_all();
        eventLoop.exec();
        // Objects of this thread given to deleteLater at the end go now, with their thread.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        std::lock_guard guard(loop->lock);
        loop->context = nullptr;
        loop->eventLoop = nullptr;
    });
    std::unique_lock guard(m_loop->lock);
    m_loop->started.wait(guard, [this] { return m_loop->ready; });
}

EventLoopQueue::~EventLoopQueue()
{
    if (!m_loop)
        return;
    {
        std::lock_guard guard(m_loop->lock);
        if (m_loop->eventLoop) {
            // Queued behind the work already posted, so that work still runs.
            QMetaObject::invokeMethod(m_loop->eventLoop.data(), "quit", Qt::QueuedConnection);
        }
    }
    if (m_thread.get_id() == std::this_thread::get_id()) {
        m_loop->alive = false;
        m_thread.detach();
    } else
        m_thread.join();
}

void EventLoopQueue::post(Work work)
{
    if (m_virtual) {
        m_virtual->post([this, work = std::move(work)] { runAsCurrent(work); });
        return;
    }
    std::lock_guard guard(m_loop->lock);
    if (!m_loop->context)
        return; // the loop has ended: the queue is going
    detail::handingOver(m_loop.get());
    QMetaObject::invokeMethod(
        m_loop->context.data(),
        [this, loop = m_loop, work = std::move(work)] {
            detail::handedOver(loop.get());
            if (loop->alive)
                runAsCurrent(work);
        },
        Qt::QueuedConnection);
}

TimerHandle EventLoopQueue::postAfter(Seconds delay, Work work)
{
    if (m_virtual)
        return m_virtual->postAfter(delay, [this, work = std::move(work)] { runAsCurrent(work); });
    TimerHandle handle;
    const int milliseconds = static_cast<int>(std::max(0.0, delay.count()) * 1000.0 + 0.5);
    post([this, handle, milliseconds, work = std::move(work)] {
        std::lock_guard guard(m_loop->lock);
        QTimer::singleShot(milliseconds, m_loop->context.data(),
                           [this, loop = m_loop, handle, work] {
                               if (loop->alive && !handle.isCancelled())
                                   runAsCurrent(work);
                           });
    });
    return handle;
}

} // namespace quillon
