/*
 * Lowers words with text::rootLower both when storing and when looking up, so the two sides match
 * whatever their case.
 */
#include "platform/sim/SimWordList.h"

#include "core/Text.h"

namespace quillon::platform::sim {

SimWordList::SimWordList(const QStringList& words)
{
    for (const QString& word : words)
        m_words.insert(text::rootLower(word));
}

bool SimWordList::contains(const QString& word) const
{
    return m_words.contains(text::rootLower(word));
}

} // namespace quillon::platform::sim
