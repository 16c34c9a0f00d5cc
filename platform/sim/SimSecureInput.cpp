/*
 * Holds a secure-input holder that one thread may set while another reads it, each under m_lock.
 */
#include "platform/sim/SimSecureInput.h"

namespace quillon::platform::sim {

SecureInputHolder SimSecureInput::holder() const
{
    std::lock_guard guard(m_lock);
    return m_holder;
}

void SimSecureInput::setHolder(SecureInputHolder holder)
{
    std::lock_guard guard(m_lock);
    m_holder = holder;
}

} // namespace quillon::platform::sim
