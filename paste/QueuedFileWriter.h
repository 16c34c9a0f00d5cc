#pragma once

#include "core/Executor.h"
#include "core/SharedResult.h"

#include <QByteArray>
#include <QString>

#include <chrono>
#include <memory>
#include <string>

namespace quillon {

// Writes a small state file's new contents in order on a serial queue of its own, so the main
// executor never waits on the disk; switching to another file, and the writer's end, first wait
// for the queued writes.
class QueuedFileWriter
{
public:
    QueuedFileWriter(std::string queueLabel, std::chrono::milliseconds switchWait);
    // Waits for the queued writes (at most the switch wait): its queue would drop those not
    // started.
    ~QueuedFileWriter();
    QueuedFileWriter(const QueuedFileWriter&) = delete;
    QueuedFileWriter& operator=(const QueuedFileWriter&) = delete;

    // Queues an atomic write of bytes to path, making its folder; a failed write is dropped
    // (the caller's copy in memory stays current for this run). Main executor only.
    void write(const QString& path, QByteArray bytes);
    // Waits, up to the switch wait on the program's clock, until every queued write is done.
    void waitForWrites();
    // Waits for the queued writes, then drops the queue, which is made again on the next write so
    // it runs on the time base (real or a test's virtual one) of the file's new users.
    void restart();

private:
    SerialQueue& queue();

    const std::string m_queueLabel;
    const std::chrono::milliseconds m_switchWait;
    // Main executor only. The queue runs in order, so the last write done means all are.
    std::unique_ptr<SerialQueue> m_queue;
    std::shared_ptr<SharedResult<void>> m_lastWrite;
};

} // namespace quillon
