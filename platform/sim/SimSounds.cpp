/*
 * Appends a play to a list when its path exists and drops it silently otherwise.
 */
#include "platform/sim/SimSounds.h"

#include <QFileInfo>

namespace quillon::platform::sim {

void SimSounds::play(const QString& path, double volume)
{
    if (QFileInfo::exists(path))
        m_played.push_back({path, volume});
}

} // namespace quillon::platform::sim
