/*
 * A second thread posts a question to the main thread's event loop and waits for the answer to
 * clear a flag. Once an answer is late enough, it writes a report on each round until the answer
 * comes. m_lock guards the shared flags and is released during the posting and the writing, so the
 * main thread's answer does not wait for the disk.
 */
#include "platform/linux/HangWatchdog.h"

#include "core/Files.h"

#include <QMetaObject>

namespace quillon::platform {

HangWatchdog::HangWatchdog(QString reportPrefix, QByteArray header)
    : m_reportPrefix(std::move(reportPrefix))
    , m_header(std::move(header))
{
    // Started in the body, when the members that the thread uses are ready.
    m_thread = std::thread([this] { watch(); });
}

HangWatchdog::~HangWatchdog()
{
    stop();
}

void HangWatchdog::stop()
{
    {
        // Set under the lock, so that the change cannot slip in between the watcher's check and
        // its sleep.
        std::lock_guard guard(m_lock);
        m_stopped = true;
    }
    m_wake.notify_all();
    // A second stop, such as the destructor's after an explicit one, finds nothing left to join.
    if (m_thread.joinable() && m_thread.get_id() != std::this_thread::get_id())
        m_thread.join();
}

void HangWatchdog::ping()
{
    // Queued to the main thread; the answer clears the wait. m_answerer outlives the thread.
    QMetaObject::invokeMethod(
        &m_answerer,
        [this] {
            std::lock_guard guard(m_lock);
            m_waitingForAnswer = false;
        },
        Qt::QueuedConnection);
}

void HangWatchdog::watch()
{
    // A question unanswered for 7.5 seconds is reported at about 5, 6 and 7 seconds, each time
    // under the same number.
    int hangs = 0;
    bool reported = false;
    std::unique_lock guard(m_lock);
    while (!m_stopped) {
        if (!m_waitingForAnswer) {
            reported = false;
            m_waitingForAnswer = true;
            m_askedAt = Clock::now();
            guard.unlock();
            ping();
            guard.lock();
        } else if (const Clock::duration late = Clock::now() - m_askedAt; late >= kHangAfter) {
            // The first report of a hang takes the next number; later ones rewrite it.
            if (!reported)
                ++hangs;
            reported = true;
            guard.unlock();
            writeReport(hangs, late);
            guard.lock();
        }
        m_wake.wait_for(guard, kPingInterval, [this] { return m_stopped; });
    }
}

void HangWatchdog::writeReport(int hang, Clock::duration late) const
{
    const qint64 lateMs = std::chrono::duration_cast<std::chrono::milliseconds>(late).count();
    const QByteArray report = "hang_ms " + QByteArray::number(lateMs) + '\n' + m_header;
    writeAtomically(m_reportPrefix + QString::number(hang), report, 0600);
}

} // namespace quillon::platform
