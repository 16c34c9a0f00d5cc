#pragma once
// The records of a scene through the application's own: its sessions, their history and usage
// log and the launch's clean-ups, in the data folder the scene runs in. A scene is no use of the
// program by its user, so what would reach beyond that folder stays with the stand-in: no usage
// telemetry or crash report is sent, and no legacy folder or setting of the user's is moved.

#include "app/ServiceRecords.h"
#include "app/scene/StandIns.h"

namespace quillon::app {

class SceneRecords : public ServiceRecords
{
public:
    explicit SceneRecords(std::shared_ptr<StandInRecords> standIn);

    void trackEvent(const QString& type, const JsonObject& props) override;
    void startTelemetry() override;
    void migrateLegacy() override;

private:
    std::shared_ptr<StandInRecords> m_standIn;
};

} // namespace quillon::app
