#pragma once
// A scriptable accessibility focus: trust, the focused element's read outcome and process, and
// the address of the focused web page. It records the time-outs the reads were given.

#include "platform/AccessibilityFocus.h"

#include <mutex>
#include <vector>

namespace quillon::platform::sim {

class SimAccessibilityFocus : public AccessibilityFocus
{
public:
    void setTrusted(bool trusted);
    void setFocusedElement(FocusedElementRead read);
    void setFocusedWebAreaURL(std::optional<QUrl> url);
    std::vector<double> readTimeouts() const;

    bool isTrusted() const override;
    FocusedElementRead focusedElement(double timeoutSeconds) const override;
    std::optional<QUrl> focusedWebAreaURL() const override;

private:
    mutable std::mutex m_lock;
    bool m_trusted = false;
    FocusedElementRead m_element;
    std::optional<QUrl> m_webAreaURL;
    mutable std::vector<double> m_readTimeouts;
};

} // namespace quillon::platform::sim
