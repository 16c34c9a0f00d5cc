#pragma once
// A language recogniser that knows a language by its marker words: the language with the most
// markers among the text's words wins, with the probability given for it.

#include "platform/LanguageRecognizer.h"

#include <QHash>
#include <QStringList>

namespace quillon::platform::sim {

class SimLanguageRecognizer : public LanguageRecognizer
{
public:
    void addLanguage(const QString& code, const QStringList& markers, double probability = 0.95);

    std::optional<LanguageGuess> dominantLanguage(const QString& text) const override;

private:
    struct Language
    {
        QString code;
        QStringList markers;
        double probability;
    };
    QList<Language> m_languages;
};

} // namespace quillon::platform::sim
