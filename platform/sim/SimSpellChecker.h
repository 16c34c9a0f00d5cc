#pragma once
// A spell checker over a fixed word list, with the case rules of a real dictionary: a word
// listed in lower case is also accepted capitalised or in capitals; a capitalised entry (a
// name) only as written or in capitals; any other entry only as written.

#include "platform/SpellChecker.h"

#include <QHash>
#include <QSet>

namespace quillon::platform::sim {

class SimSpellChecker : public SpellChecker
{
public:
    // Adds a dictionary; the first added for a language answers for its bare code too.
    void addLanguage(const QString& identifier, const QStringList& words);

    QStringList availableLanguages() const override;
    bool isCorrect(const QString& text, const QString& language) const override;

private:
    QStringList m_ids;
    QHash<QString, QSet<QString>> m_words;
};

} // namespace quillon::platform::sim
