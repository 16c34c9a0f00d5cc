/*
 * Hands out the focus reader through selectFacility, with the simulated class given for both
 * choices.
 */
#include "platform/AccessibilityFocus.h"

#include "platform/sim/SimAccessibilityFocus.h"

namespace quillon::platform {

AccessibilityFocus& accessibilityFocus()
{
    return selectFacility<AccessibilityFocus, sim::SimAccessibilityFocus,
                          sim::SimAccessibilityFocus>();
}

} // namespace quillon::platform
