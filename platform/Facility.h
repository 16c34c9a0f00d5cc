#pragma once
// How each desktop facility is reached: a test's replacement while one is in place, else the
// simulated implementation when QUILLON_PLATFORM=sim, else the real one. Nothing outside
// platform/ knows which one runs.

#include "core/ScopedOverride.h"

#include <QString>

namespace quillon::platform {

// Test hook: puts a replacement in place for one scope and restores the previous one.
template<typename Interface> using ScopedFacility = ScopedOverride<Interface>;

inline bool simulatedDesktop()
{
    return qEnvironmentVariable("QUILLON_PLATFORM") == QLatin1String("sim");
}

template<typename Interface, typename Simulated, typename Real> Interface& selectFacility()
{
    if (Interface* replacement = ScopedOverride<Interface>::active())
        return *replacement;
    if (simulatedDesktop()) {
        static Simulated simulated;
        return simulated;
    }
    static Real real;
    return real;
}

} // namespace quillon::platform
