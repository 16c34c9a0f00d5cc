/*
 * Guesses a text's language in two stages: the test for Chinese goes first, and only when it gives
 * nothing are the words compared with each language's markers. Both stages just read what
 * addLanguage and addChinese stored, so the languages must be taught before the first question.
 * Text that satisfies neither stage gives no guess.
 */
#include "platform/sim/SimLanguageRecognizer.h"

#include "core/Text.h"

#include <QRegularExpression>

#include <algorithm>

namespace quillon::platform::sim {

void SimLanguageRecognizer::addLanguage(const QString& code, const QStringList& markers,
                                        std::optional<double> probability)
{
    m_languages.append({code, markers, probability});
}

void SimLanguageRecognizer::addChinese(const QString& simplifiedOnly,
                                       const QString& traditionalOnly)
{
    m_chinese = ChineseScripts{simplifiedOnly, traditionalOnly};
}

std::optional<LanguageGuess> SimLanguageRecognizer::dominantLanguage(const QString& text) const
{
    if (auto guess = chinese(text))
        return guess;
    return byMarkers(text);
}

// Chinese when ideographs are most of the text's letters; traditional only when it writes more
// traditional-only characters than simplified-only ones, as text in neither script's own
// characters is read as simplified.
std::optional<LanguageGuess> SimLanguageRecognizer::chinese(const QString& text) const
{
    if (!m_chinese)
        return std::nullopt;
    qsizetype letters = 0;
    qsizetype ideographs = 0;
    qsizetype simplified = 0;
    qsizetype traditional = 0;
    // Walks code points, not UTF-16 units, so an ideograph outside the basic plane counts as one
    // letter.
    for (const char32_t c : text.toUcs4()) {
        if (!QChar::isLetter(c))
            continue;
        ++letters;
        if (!text::isHanIdeograph(c))
            continue;
        ++ideographs;
        const QString character = QString::fromUcs4(&c, 1);
        simplified += m_chinese->simplifiedOnly.contains(character) ? 1 : 0;
        traditional += m_chinese->traditionalOnly.contains(character) ? 1 : 0;
    }
    // Exactly half is not enough: 3 ideographs in 6 letters give no guess, 4 in 6 give one with
    // probability 0.67. Text without letters also leaves here (0 <= 0), which keeps the division
    // below from dividing by zero.
    if (ideographs * 2 <= letters)
        return std::nullopt;
    const QString code =
        traditional > simplified ? QStringLiteral("zh-Hant") : QStringLiteral("zh-Hans");
    return LanguageGuess{code, double(ideographs) / double(letters)};
}

std::optional<LanguageGuess> SimLanguageRecognizer::byMarkers(const QString& text) const
{
    static const QRegularExpression separators(QStringLiteral("[^\\p{L}\\p{N}']+"));
    // Apostrophes stay inside words, so "don't" is one word. The markers themselves are not
    // lowered and the comparison is case-sensitive, so a capitalised marker would not match a
    // lowered word.
    const QStringList words = text::rootLower(text).split(separators, Qt::SkipEmptyParts);
    const auto isMarkerOf = [](const Language& language, const QString& word) {
        return language.markers.contains(word);
    };
    const Language* best = nullptr;
    qsizetype bestCount = 0;
    for (const Language& language : m_languages) {
        const auto count = std::count_if(words.begin(), words.end(), [&](const QString& word) {
            return isMarkerOf(language, word);
        });
        // Strictly greater, so a tie goes to the language added first and one with no hits cannot
        // win.
        if (count > bestCount) {
            best = &language;
            bestCount = count;
        }
    }
    if (!best)
        return std::nullopt;
    if (best->probability)
        return LanguageGuess{best->code, *best->probability};
    // A word that marks several languages counts once here, and a repeated word counts each time.
    // With 3 words for the winner and 1 that marks only another language, the probability is 3 / 4
    // = 0.75. The winner's own hits keep the divisor above zero.
    const auto knownWords = std::count_if(words.begin(), words.end(), [&](const QString& word) {
        return std::any_of(m_languages.begin(), m_languages.end(),
                           [&](const Language& language) { return isMarkerOf(language, word); });
    });
    return LanguageGuess{best->code, double(bestCount) / double(knownWords)};
}

} // namespace quillon::platform::sim
