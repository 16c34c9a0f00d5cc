/*
 * Answers spelling questions from word sets keyed by language identifier. isCorrect picks one
 * dictionary, splits the text with wordsToCheck and fails at the first word that accepts turns
 * down.
 */
#include "platform/sim/SimSpellChecker.h"

#include "core/Text.h"

namespace quillon::platform::sim {
namespace {

QString capitalised(const QString& word)
{
    return word.left(1).toUpper() + word.mid(1);
}

bool accepts(const QSet<QString>& dictionary, const QString& word)
{
    if (dictionary.contains(word))
        return true;
    const QString lower = text::rootLower(word);
    if (dictionary.contains(lower) && (word == capitalised(lower) || word == word.toUpper()))
        return true;
    // All capitals hide how the entry was written: PARIS is lowered to paris, then found as Paris.
    // pARIS gets no such second try.
    if (word == word.toUpper()) {
        for (const QString& entry : {capitalised(lower), lower}) {
            if (dictionary.contains(entry))
                return true;
        }
    }
    return false;
}

} // namespace

void SimSpellChecker::addLanguage(const QString& identifier, const QStringList& words)
{
    m_ids.append(identifier);
    m_words.insert(identifier, QSet<QString>(words.begin(), words.end()));
}

QStringList SimSpellChecker::availableLanguages() const
{
    return m_ids;
}

bool SimSpellChecker::isCorrect(const QString& text, const QString& language) const
{
    QString identifier;
    for (const QString& id : m_ids) {
        // en matches en_GB but not eng_GB, thanks to the underscore; m_ids keeps the order added,
        // so the first match wins.
        if (id == language || id.startsWith(language + u'_')) {
            identifier = id;
            break;
        }
    }
    if (identifier.isEmpty())
        return false;
    const QSet<QString>& dictionary = m_words[identifier];
    for (const QString& word : wordsToCheck(text)) {
        if (!accepts(dictionary, word))
            return false;
    }
    return true;
}

} // namespace quillon::platform::sim
