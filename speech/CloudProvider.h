#pragma once
// The two real-time speech services a cloud session can talk to.

#include <QString>

#include <optional>

namespace quillon {

enum class CloudProvider { soniox, elevenlabs };

// "soniox", "elevenlabs".
inline QString providerName(CloudProvider provider)
{
    return provider == CloudProvider::soniox ? QStringLiteral("soniox")
                                             : QStringLiteral("elevenlabs");
}

// From the raw name, exactly; any other text gives none.
inline std::optional<CloudProvider> providerFromName(const QString& name)
{
    if (name == u"soniox")
        return CloudProvider::soniox;
    if (name == u"elevenlabs")
        return CloudProvider::elevenlabs;
    return std::nullopt;
}

// The neutral code that stands for the provider in a recording's files: "c1", "c2".
inline QString providerCode(CloudProvider provider)
{
    return provider == CloudProvider::soniox ? QStringLiteral("c1") : QStringLiteral("c2");
}

} // namespace quillon
