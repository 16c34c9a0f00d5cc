#include "app/scene/SceneRecords.h"

namespace quillon::app {

SceneRecords::SceneRecords(std::shared_ptr<StandInRecords> standIn)
    : ServiceRecords({})
    , m_standIn(std::move(standIn))
{
}

void SceneRecords::trackEvent(const QString& type, const JsonObject& props)
{
    m_standIn->trackEvent(type, props);
}

void SceneRecords::startTelemetry()
{
    m_standIn->startTelemetry();
}

void SceneRecords::migrateLegacy()
{
    m_standIn->migrateLegacy();
}

} // namespace quillon::app
