#include "services/Vendor.h"

namespace quillon::Vendor {

const text::Regex& namePattern()
{
    // "whisper" also takes the name of the on-device engine whole ("WhisperEngine"), and
    // "openai" is the organisation whose Whisper models the model hub serves.
    static const text::Regex pattern(
        QStringLiteral("soniox|eleven ?labs|openrouter|open router|gemini|google ai studio"
                       "|vertex ai|whisper(?:engine)?|openai|groq|supabase"),
        text::Regex::CaseInsensitive);
    return pattern;
}

QString mask(QStringView text)
{
    return namePattern().replaceAll(text, u"provider");
}

QString code(const QString& provider)
{
    const QString lower = provider.toLower();
    if (lower == u"soniox")
        return QStringLiteral("c1");
    if (lower == u"elevenlabs")
        return QStringLiteral("c2");
    return provider;
}

} // namespace quillon::Vendor
