/*
 * Holds the fixed facts of each category: its stored string, the tones it offers, its default tone
 * and its example sentence. The stored string also builds settings keys and localisation keys, so
 * changing one affects saved choices and looked-up texts alike.
 */
#include "text/ToneCategory.h"

#include "services/L.h"
#include "text/Paragraphs.h"

namespace quillon {

QString ToneCategory::rawValue() const
{
    switch (m_value) {
    case personal:
        return QStringLiteral("personal");
    case work:
        return QStringLiteral("work");
    case email:
        return QStringLiteral("email");
    case agent:
        return QStringLiteral("agent");
    case other:
        break;
    }
    return QStringLiteral("other");
}

std::optional<ToneCategory> ToneCategory::fromRawValue(const QString& raw)
{
    for (const Value category : kAllCases) {
        if (ToneCategory(category).rawValue() == raw)
            return ToneCategory(category);
    }
    return std::nullopt;
}

std::vector<Tone::Value> ToneCategory::allowedTones() const
{
    if (m_value == agent)
        return {Tone::structured, Tone::formal, Tone::casual};
    return {Tone::formal, Tone::casual, Tone::veryCasual, Tone::excited};
}

// The default must be among allowedTones(), because Tone::setting returns it without checking.
Tone::Value ToneCategory::defaultTone() const
{
    switch (m_value) {
    case email:
        return Tone::formal;
    case agent:
        return Tone::structured;
    default:
        return Tone::casual;
    }
}

QString ToneCategory::examples(Tone::Value tone, ToneCategory category)
{
    // The structured tone has one example of its own, whatever the category.
    if (tone == Tone::structured)
        return L(QStringLiteral("tone.ex.agentList"));
    const QString example = L(QStringLiteral("tone.ex.") + category.rawValue());
    if (tone == Tone::excited)
        return Tone::excitedEnding(example);
    // The example goes through the session writer's own tone step as a transcript of one sentence,
    // so the preview follows the same final-period setting.
    return SessionWriter::applyLocalTone({example}, {{example}}, tone,
                                         SessionWriter::dropsFinalPeriod())
        .front();
}

} // namespace quillon
