#include "platform/sim/SimLanguageRecognizer.h"

#include "core/Text.h"

#include <QRegularExpression>

namespace quillon::platform::sim {

void SimLanguageRecognizer::addLanguage(const QString& code, const QStringList& markers,
                                        double probability)
{
    m_languages.append({code, markers, probability});
}

std::optional<LanguageGuess> SimLanguageRecognizer::dominantLanguage(const QString& text) const
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}']+"));
    const QStringList words = text::rootLower(text).split(separators, Qt::SkipEmptyParts);
    const Language* best = nullptr;
    qsizetype bestCount = 0;
    for (const Language& language : m_languages) {
        qsizetype count = 0;
        for (const QString& word : words)
            count += language.markers.contains(word) ? 1 : 0;
        if (count > bestCount) {
            best = &language;
            bestCount = count;
        }
    }
    if (!best)
        return std::nullopt;
    return LanguageGuess{best->code, best->probability};
}

} // namespace quillon::platform::sim
