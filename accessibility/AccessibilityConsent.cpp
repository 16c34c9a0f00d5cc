/*
 * Asks the settings for the consent flag on each call, keeping no copy.
 */
#include "accessibility/AccessibilityConsent.h"

#include "platform/Defaults.h"

namespace quillon::AX {

bool accessibilityConsented()
{
    return platform::settings()->boolValue(kAccessibilityConsentKey);
}

} // namespace quillon::AX
