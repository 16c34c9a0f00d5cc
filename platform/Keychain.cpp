#include "platform/Keychain.h"

#include "platform/linux/SecretServiceKeychain.h"
#include "platform/sim/SimKeychain.h"

#include <QString>

#include <atomic>

namespace quillon::platform {

namespace {
std::atomic<Keychain*> g_override{nullptr};
}

Keychain& keychain()
{
    if (Keychain* replacement = g_override.load())
        return *replacement;
    if (qEnvironmentVariable("QUILLON_PLATFORM") == QStringLiteral("sim")) {
        static sim::SimKeychain simulated;
        return simulated;
    }
    static SecretServiceKeychain real;
    return real;
}

ScopedKeychain::ScopedKeychain(Keychain& replacement)
    : m_previous(g_override.exchange(&replacement))
{
}

ScopedKeychain::~ScopedKeychain()
{
    g_override.store(m_previous);
}

} // namespace quillon::platform
