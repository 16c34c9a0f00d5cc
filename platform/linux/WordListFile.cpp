#include "platform/linux/WordListFile.h"

#include "core/Files.h"
#include "core/Text.h"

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
    // The largest Debian word lists are a few megabytes.
    constexpr qint64 kListLimitBytes = 64 << 20;
    const Result<QByteArray> bytes = readRegularFile(m_path, kListLimitBytes);
    if (!bytes)
        return;
    for (const QByteArray& line : bytes->split('\n')) {
        const QString word = QString::fromUtf8(line).trimmed();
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
