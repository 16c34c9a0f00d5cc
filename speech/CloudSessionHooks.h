#pragma once
// The process-wide settings of cloud sessions that only the streaming diagnostic changes (its
// "--provider", "--soniox" and "--tokens" options) and tests: put in place with
// ScopedOverride<CloudSessionHooks> before the sessions start; the application never sets them.

#include "core/Json.h"
#include "core/ScopedOverride.h"
#include "speech/CloudProvider.h"

#include <optional>

namespace quillon {

struct CloudSessionHooks
{
    // Every session asks this provider's developer key for its credential.
    std::optional<CloudProvider> forcedProvider;
    // Merged into every Soniox configuration: a null removes the key, any other value sets it.
    JsonObject sonioxOverrides;
    // Every final Soniox token is also kept, markers included, for the diagnostic's report.
    bool keepFinalTokens = false;

    // The hooks in place, or the defaults.
    static const CloudSessionHooks& current()
    {
        static const CloudSessionHooks defaults;
        const CloudSessionHooks* active = ScopedOverride<CloudSessionHooks>::active();
        return active ? *active : defaults;
    }
};

} // namespace quillon
