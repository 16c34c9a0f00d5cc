#include "platform/linux/WordListFile.h"

#include "core/Text.h"

#include <QFile>
#include <QFileInfo>

namespace quillon::platform {

WordListFile::WordListFile(QString path)
    : m_path(std::move(path))
{
}

bool WordListFile::isAvailable() const
{
    return QFileInfo(m_path).isReadable();
}

void WordListFile::load() const
{
    QFile file(m_path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    while (!file.atEnd()) {
        const QString word = QString::fromUtf8(file.readLine()).trimmed();
        if (!word.isEmpty() && !word.contains(u'\'') && word == text::rootLower(word))
            m_words.insert(word);
    }
}

bool WordListFile::contains(const QString& word) const
{
    std::call_once(m_loaded, [this] { load(); });
    return m_words.contains(text::rootLower(word));
}

} // namespace quillon::platform
