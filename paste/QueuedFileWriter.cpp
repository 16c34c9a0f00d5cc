#include "paste/QueuedFileWriter.h"

#include "core/Files.h"

#include <QDir>
#include <QFileInfo>

namespace quillon {

QueuedFileWriter::QueuedFileWriter(std::string queueLabel, std::chrono::milliseconds switchWait)
    : m_queueLabel(std::move(queueLabel))
    , m_switchWait(switchWait)
{
}

SerialQueue& QueuedFileWriter::queue()
{
    if (!m_queue)
        m_queue = std::make_unique<SerialQueue>(m_queueLabel);
    return *m_queue;
}

void QueuedFileWriter::write(const QString& path, QByteArray bytes)
{
    {
        std::lock_guard guard(m_lock);
        ++m_pending;
    }
    queue().post([this, path, bytes = std::move(bytes)] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeAtomically(path, bytes);
        std::lock_guard guard(m_lock);
        --m_pending;
        m_done.notify_all();
    });
}

void QueuedFileWriter::waitForWrites()
{
    std::unique_lock guard(m_lock);
    m_done.wait_for(guard, m_switchWait, [this] { return m_pending == 0; });
}

void QueuedFileWriter::restart()
{
    waitForWrites();
    m_queue.reset();
    // A write its queue never ran (a test's virtual time that was not advanced) is gone.
    std::lock_guard guard(m_lock);
    m_pending = 0;
}

} // namespace quillon
