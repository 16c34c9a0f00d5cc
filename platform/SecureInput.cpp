/*
 * Passes the simulated and X11 sources to selectFacility and returns its choice by reference.
 */
#include "platform/SecureInput.h"

#include "platform/linux/X11SecureInput.h"
#include "platform/sim/SimSecureInput.h"

namespace quillon::platform {

SecureInput& secureInput()
{
    return selectFacility<SecureInput, sim::SimSecureInput, X11SecureInput>();
}

} // namespace quillon::platform
