/*
 * Stores each accepted keystroke in order, then calls the hook from setOnPost on the posting
 * thread; a refused post is neither stored nor passed to the hook.
 */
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

void SimSyntheticKeystrokes::setOnPost(std::function<void(const Posted&)> onPost)
{
    std::lock_guard lock(m_lock);
    m_onPost = std::move(onPost);
}

PostedKeystroke SimSyntheticKeystrokes::post(std::uint16_t keyCode, std::uint64_t flags)
{
    std::function<void(const Posted&)> onPost;
    {
        std::lock_guard lock(m_lock);
        if (m_refuses)
            return {};
        m_posted.push_back({keyCode, flags});
        // The hook is copied and called after unlocking because the mutex isn't recursive: a hook
        // that calls posted() or post() would otherwise deadlock.
        onPost = m_onPost;
    }
    if (onPost)
        onPost({keyCode, flags});
    return {true, true};
}

std::uint64_t SimSyntheticKeystrokes::pasteModifier() const
{
    return modifier::command;
}

} // namespace quillon::platform::sim
