#include "platform/Keychain.h"

#include "platform/linux/SecretServiceKeychain.h"
#include "platform/sim/SimKeychain.h"

namespace quillon::platform {

Keychain& keychain()
{
    return selectFacility<Keychain, sim::SimKeychain, SecretServiceKeychain>();
}

} // namespace quillon::platform
