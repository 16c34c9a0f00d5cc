#include "history/CleanupCount.h"

#include "core/Text.h"

#include <QRegularExpression>

namespace quillon::history {

namespace {

QStringList wordList(const QString& text)
{
    static const QRegularExpression separators(QStringLiteral("[\\s\\p{P}]+"));
    return text::rootLower(text).split(separators, Qt::SkipEmptyParts);
}

} // namespace

std::optional<CleanupCount> sameWordsCleanupCount(const QString& raw, const QString& cleaned)
{
    const QStringList before = wordList(raw);
    const QStringList after = wordList(cleaned);
    if (before.isEmpty() && after.isEmpty())
        return std::nullopt;
    if (before == after)
        return CleanupCount{};
    return std::nullopt;
}

} // namespace quillon::history
