#pragma once
// A language recogniser that knows a language by its marker words: the language with the most
// markers among the text's words wins. Its probability is either fixed, or, like a real
// recogniser's certainty, the share of the text's marker words (of any language) that are the
// winner's. Chinese, once
// taught, is told by its ideographs, and traditional from simplified by the characters only one
// of the two scripts writes.

#include "platform/LanguageRecognizer.h"

#include <QList>
#include <QStringList>

namespace quillon::platform::sim {

class SimLanguageRecognizer : public LanguageRecognizer
{
public:
    // Without a probability, the guess's probability is the winner's share of the marker words.
    void addLanguage(const QString& code, const QStringList& markers,
                     std::optional<double> probability = 0.95);
    // Each string holds the characters one script writes and the other does not.
    void addChinese(const QString& simplifiedOnly, const QString& traditionalOnly);

    std::optional<LanguageGuess> dominantLanguage(const QString& text) const override;

private:
    struct Language
    {
        QString code;
        QStringList markers;
        std::optional<double> probability;
    };
    struct ChineseScripts
    {
        QString simplifiedOnly;
        QString traditionalOnly;
    };

    std::optional<LanguageGuess> chinese(const QString& text) const;
    std::optional<LanguageGuess> byMarkers(const QString& text) const;

    QList<Language> m_languages;
    std::optional<ChineseScripts> m_chinese;
};

} // namespace quillon::platform::sim
