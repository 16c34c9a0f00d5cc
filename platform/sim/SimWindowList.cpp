/*
 * Keeps one list that setWindows replaces whole and windows returns by copy, both under m_lock.
 */
#include "platform/sim/SimWindowList.h"

namespace quillon::platform::sim {

void SimWindowList::setWindows(QVariantList windows)
{
    std::lock_guard lock(m_lock);
    m_windows = std::move(windows);
}

QVariantList SimWindowList::windows() const
{
    std::lock_guard lock(m_lock);
    return m_windows;
}

} // namespace quillon::platform::sim
