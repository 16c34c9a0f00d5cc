#include "platform/LanguageRecognizer.h"

#include "platform/linux/Cld2LanguageRecognizer.h"

#include <atomic>

namespace quillon::platform {

namespace {
std::atomic<LanguageRecognizer*> g_override{nullptr};
}

LanguageRecognizer& languageRecognizer()
{
    if (LanguageRecognizer* replacement = g_override.load())
        return *replacement;
    static Cld2LanguageRecognizer cld2;
    return cld2;
}

std::optional<LanguageHypothesis> sim::SimLanguageRecognizer::dominantLanguage(const QString& text) const
{
    const auto found = m_answers.constFind(text);
    if (found == m_answers.constEnd())
        return std::nullopt;
    return *found;
}

ScopedLanguageRecognizer::ScopedLanguageRecognizer(LanguageRecognizer& recognizer)
    : m_previous(g_override.exchange(&recognizer))
{}

ScopedLanguageRecognizer::~ScopedLanguageRecognizer()
{
    g_override.store(m_previous);
}

} // namespace quillon::platform
