#include "platform/sim/SimSyntheticKeystrokes.h"

#include "platform/KeyCodes.h"

namespace quillon::platform::sim {

void SimSyntheticKeystrokes::setRefuses(bool refuses)
{
    std::lock_guard lock(m_lock);
    m_refuses = refuses;
}

std::vector<SimSyntheticKeystrokes::Posted> SimSyntheticKeystrokes::posted() const
{
    std::lock_guard lock(m_lock);
    return m_posted;
}

PostedKeystroke SimSyntheticKeystrokes::post(std::uint16_t keyCode, std::uint64_t flags)
{
    std::lock_guard lock(m_lock);
    if (m_refuses)
        return {};
    m_posted.push_back({keyCode, flags});
    return {true, true};
}

std::uint64_t SimSyntheticKeystrokes::pasteModifier() const
{
    return modifier::command;
}

} // namespace quillon::platform::sim
