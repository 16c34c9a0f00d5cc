/*
 * Answers length queries from a table under one mutex, so lengths may be set and asked for on
 * different threads.
 */
#include "platform/sim/SimMediaDuration.h"

#include <cmath>

namespace quillon::platform::sim {

void SimMediaDuration::setSeconds(const QString& path, double seconds)
{
    std::lock_guard guard(m_lock);
    m_seconds.insert(path, seconds);
}

std::optional<double> SimMediaDuration::seconds(const QString& path) const
{
    std::lock_guard guard(m_lock);
    const auto found = m_seconds.constFind(path);
    // A stored zero, negative, infinite or NaN length is answered like a missing path.
    if (found == m_seconds.constEnd() || !std::isfinite(*found) || *found <= 0)
        return std::nullopt;
    return *found;
}

} // namespace quillon::platform::sim
