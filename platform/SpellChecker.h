#pragma once
// The system spell checker: which dictionaries it has, and whether it finds a misspelled word
// in a text for one language.

#include <QString>
#include <QStringList>

namespace quillon::platform {

class SpellChecker
{
public:
    virtual ~SpellChecker() = default;
    // Language identifiers such as "en_US" or "de".
    virtual QStringList availableLanguages() const = 0;
    // True when the text holds no misspelled word in the language. A language given by its
    // code alone ("en") means the first dictionary of that language.
    virtual bool isCorrect(const QString& text, const QString& language) const = 0;

protected:
    // The words of a text a checker looks up: runs of letters, marks and apostrophes ("’" read
    // as "'"), without apostrophes at their ends. Runs that touch a digit name things ("iOS17")
    // and are never misspelled, so they are left out.
    static QStringList wordsToCheck(const QString& text);
};

} // namespace quillon::platform
