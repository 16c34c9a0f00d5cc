#pragma once
// A word list read from a file of one word a line (the system's English list by default). Only
// the common words are kept: entries written in lower case, without possessive endings; names
// and other capitalised entries are left out. A missing file gives an empty list.

#include "platform/WordList.h"

#include <QSet>

#include <mutex>

namespace quillon::platform {

class WordListFile : public WordList
{
public:
    explicit WordListFile(QString path = QStringLiteral("/usr/share/dict/american-english"));

    bool isAvailable() const;
    bool contains(const QString& word) const override;

private:
    void load() const;

    QString m_path;
    mutable std::once_flag m_loaded;
    mutable QSet<QString> m_words;
};

} // namespace quillon::platform
