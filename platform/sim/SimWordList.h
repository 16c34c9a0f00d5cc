#pragma once
// A word list given in full, compared in lower case.

#include "platform/WordList.h"

#include <QSet>
#include <QStringList>

namespace quillon::platform::sim {

class SimWordList : public WordList
{
public:
    explicit SimWordList(const QStringList& words);

    bool contains(const QString& word) const override;

private:
    QSet<QString> m_words;
};

} // namespace quillon::platform::sim
