#include "platform/DesktopConnection.h"

namespace quillon::platform {

ScopedDesktopConnection::ScopedDesktopConnection()
    : m_slot(makeDesktopConnectionSlot())
    , m_inPlace(*m_slot)
{
}

} // namespace quillon::platform
