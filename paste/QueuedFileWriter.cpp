/*
 * Posts each write to a serial queue made on first use and keeps only the newest write's
 * completion, which waiting, restarting and destruction all rely on.
 */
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

QueuedFileWriter::~QueuedFileWriter()
{
    waitForWrites();
}

SerialQueue& QueuedFileWriter::queue()
{
    if (!m_queue)
        m_queue = std::make_unique<SerialQueue>(m_queueLabel);
    return *m_queue;
}

void QueuedFileWriter::write(const QString& path, QByteArray bytes)
{
    auto written = std::make_shared<SharedResult<void>>();
    m_lastWrite = written;
    queue().post([path, bytes = std::move(bytes), written] {
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeAtomically(path, bytes);
        // Set whether or not the write worked: it tells waiters the job is over, not that the
        // bytes are stored.
        written->succeed();
    });
}

void QueuedFileWriter::waitForWrites()
{
    // With nothing written yet, or nothing since the last restart, there is no wait.
    if (m_lastWrite)
        m_lastWrite->waitUntil(currentClock().uptime() + Seconds(m_switchWait).count());
}

void QueuedFileWriter::restart()
{
    waitForWrites();
    m_queue.reset();
    m_lastWrite.reset();
}

} // namespace quillon
