#pragma once
// The accessibility facts the focus decisions read: whether this process is trusted, the
// system-wide focused element's process, and the web address of the focused web page. A small
// stand-in until the accessibility tree (AT-SPI) lands behind the same questions.

#include "platform/Facility.h"

#include <QUrl>
#include <QtGlobal>

#include <optional>

namespace quillon::platform {

struct FocusedElementRead
{
    enum class Outcome { failed, notElement, element };
    Outcome outcome = Outcome::failed;
    qint64 pid = 0; // the owning process of an element
};

class AccessibilityFocus
{
public:
    virtual ~AccessibilityFocus() = default;
    virtual bool isTrusted() const = 0;
    // The system-wide "AXFocusedUIElement", with the messaging time-out bounding the read.
    virtual FocusedElementRead focusedElement(double timeoutSeconds) const = 0;
    // The "AXURL" of the nearest web area at or above the focused element, walking at most 80
    // levels up; none when no web area is found or it has no address.
    virtual std::optional<QUrl> focusedWebAreaURL() const = 0;
};

// The process-wide one. Until the desktop's accessibility is wired, both selections use the
// simulated stand-in, which starts untrusted, so the desktop behaves as one that never granted it.
AccessibilityFocus& accessibilityFocus();

// Test hook: puts a replacement in place for one scope.
using ScopedAccessibilityFocus = ScopedFacility<AccessibilityFocus>;

} // namespace quillon::platform
