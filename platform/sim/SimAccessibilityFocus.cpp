#include "platform/sim/SimAccessibilityFocus.h"

namespace quillon::platform::sim {

void SimAccessibilityFocus::setTrusted(bool trusted)
{
    std::lock_guard lock(m_lock);
    m_trusted = trusted;
}

void SimAccessibilityFocus::setFocusedElement(FocusedElementRead read)
{
    std::lock_guard lock(m_lock);
    m_element = read;
}

void SimAccessibilityFocus::setFocusedWebAreaURL(std::optional<QUrl> url)
{
    std::lock_guard lock(m_lock);
    m_webAreaURL = std::move(url);
}

std::vector<double> SimAccessibilityFocus::readTimeouts() const
{
    std::lock_guard lock(m_lock);
    return m_readTimeouts;
}

bool SimAccessibilityFocus::isTrusted() const
{
    std::lock_guard lock(m_lock);
    return m_trusted;
}

FocusedElementRead SimAccessibilityFocus::focusedElement(double timeoutSeconds) const
{
    std::lock_guard lock(m_lock);
    m_readTimeouts.push_back(timeoutSeconds);
    if (!m_trusted)
        return {};
    return m_element;
}

std::optional<QUrl> SimAccessibilityFocus::focusedWebAreaURL() const
{
    std::lock_guard lock(m_lock);
    if (!m_trusted)
        return std::nullopt;
    return m_webAreaURL;
}

} // namespace quillon::platform::sim
