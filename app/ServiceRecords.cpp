/*
 * Forwards the controller's record keeping to the shared history, session, telemetry and migration
 * services. The only state held here is the callback run after migration; the launch steps add an
 * order of their own.
 */
#include "app/ServiceRecords.h"

#include "core/Executor.h"
#include "history/History.h"
#include "history/HistoryItem.h"
#include "services/LegacyMigration.h"
#include "services/SessionRetention.h"
#include "services/SessionStore.h"
#include "services/Telemetry.h"
#include "session/InterruptedSessions.h"
#include "speech/TranscriptOutput.h"

namespace quillon::app {

ServiceRecords::ServiceRecords(std::function<void()> migrated)
    : m_migrated(std::move(migrated))
{
}

void ServiceRecords::recordHistory(const QString& sessionFolder, bool pasted)
{
    history::History::shared().recordSession(sessionFolder, pasted);
}

RecordingCounts ServiceRecords::recordingCounts(const QString& sessionFolder) const
{
    // The namespace is spelled out because the plain name would find this method first and call
    // itself without end; the other forwarders of the same name need it too.
    return quillon::recordingCounts(sessionFolder);
}

std::optional<QString> ServiceRecords::latestSessionWithResult() const
{
    return quillon::latestSessionWithResult();
}

Result<QString> ServiceRecords::newSessionDir()
{
    return quillon::newSessionDir();
}

void ServiceRecords::trackEvent(const QString& type, const JsonObject& props)
{
    quillon::trackEvent(type, props);
}

void ServiceRecords::sweepSessions(const std::optional<QString>& keeping)
{
    quillon::sweepSessions(keeping);
}

void ServiceRecords::startTelemetry()
{
    quillon::startTelemetry();
}

void ServiceRecords::migrateLegacy()
{
    migrateLegacySupportFolder();
    migrateLegacyDefaults();
    // Called after both migrations, so it can rely on them having run; an empty function is
    // skipped.
    if (m_migrated)
        m_migrated();
}

void ServiceRecords::launchCleanUps()
{
    makeDataFolderPrivate();
    installGuide();
    quillon::sweepSessions();
    TranscriptOutput::sweepShareCopies();
}

QStringList ServiceRecords::recoverInterruptedSessions(WallTime launchedAt)
{
    const QStringList recovered = InterruptedSessions::recover(launchedAt);
    // The history is reloaded only if this call recovered something. What is returned is the
    // untold list, not `recovered`; recoveryTold() is the way to report folders as told.
    if (!recovered.isEmpty())
        mainExecutor().post([] { history::History::shared().reload(); });
    return InterruptedSessions::untold();
}

void ServiceRecords::recoveryTold(const QStringList& folders)
{
    InterruptedSessions::told(folders);
}

} // namespace quillon::app
