#pragma once
// Media lengths from a table: a path the table does not hold has no length.

#include "platform/MediaDuration.h"

#include <QHash>

#include <mutex>

namespace quillon::platform::sim {

class SimMediaDuration : public MediaDuration
{
public:
    void setSeconds(const QString& path, double seconds);
    std::optional<double> seconds(const QString& path) const override;

private:
    mutable std::mutex m_lock;
    QHash<QString, double> m_seconds;
};

} // namespace quillon::platform::sim
