#include "platform/AccessibilityFocus.h"

#include "platform/sim/SimAccessibilityFocus.h"

#include <atomic>

namespace quillon::platform {

namespace {
std::atomic<AccessibilityFocus*> g_override{nullptr};
}

AccessibilityFocus& accessibilityFocus()
{
    if (AccessibilityFocus* replacement = g_override.load())
        return *replacement;
    static sim::SimAccessibilityFocus standIn;
    return standIn;
}

ScopedAccessibilityFocus::ScopedAccessibilityFocus(AccessibilityFocus& replacement)
    : m_previous(g_override.exchange(&replacement))
{
}

ScopedAccessibilityFocus::~ScopedAccessibilityFocus()
{
    g_override.store(m_previous);
}

} // namespace quillon::platform
