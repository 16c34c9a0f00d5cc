#include "paste/PasteDomains.h"

#include "core/Text.h"

namespace quillon::PasteDomains {

namespace {

std::optional<QStringList> cleaned(const JsonValue& value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList entries;
    for (const JsonValue& element : value.toArray()) {
        const std::optional<QString> text = element.stringValue();
        if (!text)
            return std::nullopt;
        const QString entry = text::trimSpacesAndTabs(*text).toLower();
        if (!entry.isEmpty() && entries.size() < kMostEntries)
            entries << entry;
    }
    return entries;
}

} // namespace

QString hostKey(const QString& host)
{
    static const QString www = QStringLiteral("www.");
    const QString lower = host.toLower();
    return lower.startsWith(www) ? lower.mid(www.size()) : lower;
}

std::optional<List> parseList(const JsonObject& answer)
{
    if (exactInteger(answer.value(QStringLiteral("version"))) != 1)
        return std::nullopt;
    const auto images = cleaned(answer.value(QStringLiteral("images")));
    const auto text = cleaned(answer.value(QStringLiteral("text")));
    if (!images || !text)
        return std::nullopt;
    return List{.version = 1, .images = *images, .text = *text};
}

bool isStale(std::optional<WallTime> fetchedAt, WallTime now)
{
    if (!fetchedAt || *fetchedAt > now)
        return true;
    return std::chrono::duration<double>(now - *fetchedAt).count() >= kFreshSeconds;
}

int matches(const QStringList& list, const QString& key)
{
    int longest = -1;
    for (const QString& raw : list) {
        const QString entry = hostKey(raw);
        if (entry.isEmpty())
            continue;
        const bool under = key == entry || key.endsWith(u'.' + entry);
        if (under)
            longest = std::max(longest, int(entry.size()));
    }
    return longest;
}

std::optional<bool> preference(const QString& host, const QStringList& first,
                               const QStringList& second)
{
    const QString key = hostKey(host);
    const int a = matches(first, key);
    const int b = matches(second, key);
    if (a == b)
        return std::nullopt;
    return a > b;
}

} // namespace quillon::PasteDomains
