#pragma once
// The records port through the shared services: the history and its usage log, the session
// store, the telemetry, the legacy migration and the launch's clean-ups.

#include "app/ControllerPorts.h"

#include <functional>

namespace quillon::app {

class ServiceRecords : public RecordsPort
{
public:
    // `migrated` runs once the legacy support folder and settings are in place.
    explicit ServiceRecords(std::function<void()> migrated);

    void recordHistory(const QString& sessionFolder, bool pasted) override;
    RecordingCounts recordingCounts(const QString& sessionFolder) const override;
    std::optional<QString> latestSessionWithResult() const override;
    Result<QString> newSessionDir() override;
    void trackEvent(const QString& type, const JsonObject& props) override;
    void sweepSessions(const std::optional<QString>& keeping) override;
    void startTelemetry() override;
    void migrateLegacy() override;
    void launchCleanUps() override;
    QStringList recoverInterruptedSessions(WallTime launchedAt) override;
    void recoveryTold(const QStringList& folders) override;

private:
    std::function<void()> m_migrated;
};

} // namespace quillon::app
