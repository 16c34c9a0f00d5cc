/*
 * Keeps a desktop connection in place for one scope.
 */
#include "platform/DesktopConnection.h"

#include "platform/Workspace.h"

namespace quillon::platform {

ScopedDesktopConnection::ScopedDesktopConnection()
    : m_slot(makeDesktopConnectionSlot())
    , m_inPlace(*m_slot)
{
}

ScopedDesktopConnection::~ScopedDesktopConnection()
{
    // Must come before the members are destroyed, because the watch reads through this connection.
    workspace().stopWatching();
}

} // namespace quillon::platform
