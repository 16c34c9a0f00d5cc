/*
 * Keeps one cancelled recording restorable for a limited time, then deletes its folder. Parking
 * marks the folder on disk and starts a timer; taking the recording back removes the marker, while
 * discarding removes the whole folder. Folders still marked from an earlier run fall to
 * purgeMarked().
 */
#include "app/CancelledRecording.h"

#include "core/Files.h"
#include "platform/Paths.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"

#include <QDir>
#include <QFileInfo>

namespace quillon::app {

namespace {

QString markerIn(const QString& dir)
{
    return QDir(dir).filePath(SessionFiles::kCancelled);
}

bool videoExists(const QString& dir)
{
    return QFileInfo::exists(sessionVideo(dir));
}

} // namespace

const CancelledRecording::Pending&
CancelledRecording::park(const QString& dir, std::vector<InputEvent> events, SessionMeta meta)
{
    // Parking a second recording deletes the first, so `dir` must not be the folder already
    // parked.
    discard();
    writeAtomically(markerIn(dir), QByteArray());
    ++m_parkedCount;
    const double now = currentClock().uptime();
    m_current = Pending{dir, std::move(events), std::move(meta), kCancelledTagBase + m_parkedCount,
                        now + kRestoreWindowSeconds};
    m_expiry =
        Timer::once(mainExecutor(), Seconds(kRestoreWindowSeconds), [this, dir] { expire(dir); });
    return *m_current;
}

bool CancelledRecording::canRestore() const
{
    // The deadline is checked here too, as the timer may fire late.
    return m_current && m_current->until > currentClock().uptime() && videoExists(m_current->dir);
}

std::optional<CancelledRecording::Pending> CancelledRecording::take()
{
    if (!canRestore())
        return std::nullopt;
    m_expiry.cancel();
    Pending pending = std::move(*m_current);
    m_current.reset();
    // A marker left behind would let purgeMarked() delete the restored recording.
    QFile::remove(markerIn(pending.dir));
    return pending;
}

void CancelledRecording::discard()
{
    m_expiry.cancel();
    if (!m_current)
        return;
    Pending pending = std::move(*m_current);
    // Emptied before the callback, so canRestore() is already false inside onDiscard, while the
    // folder still exists.
    m_current.reset();
    onDiscard(pending);
    removeTree(pending.dir);
}

void CancelledRecording::expire(const QString& dir)
{
    if (m_current && m_current->dir == dir)
        discard();
}

void CancelledRecording::purgeMarked()
{
    const QDir root(platform::paths::dataFolder());
    // Hidden folders count too; symbolic links are passed over.
    const QStringList entries =
        root.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks);
    for (const QString& name : entries) {
        const QString entry = root.filePath(name);
        if (QFileInfo(markerIn(entry)).isFile())
            removeTree(entry);
    }
}

} // namespace quillon::app
