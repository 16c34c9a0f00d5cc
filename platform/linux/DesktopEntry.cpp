/*
 * Reads desktop entries into a key map and writes arguments for their Exec key. read() loads the
 * file and hands its text to parse(), which fills keys; value(), isHidden() and localizedNames()
 * only look into that map. quotedExecArgument() goes the other way: parse() undoes its doubled
 * backslashes, and execArguments() then undoes its quotes, escapes and doubled percent signs.
 */
#include "platform/linux/DesktopEntry.h"

#include "core/Files.h"

#include <QStringList>

#include <algorithm>

namespace quillon::platform {

namespace {

const QString kMainGroup = QStringLiteral("[Desktop Entry]");
// A desktop entry is a few kilobytes; anything far larger is not one.
constexpr qint64 kLargestEntry = 1 << 20;

QString unescaped(const QString& value)
{
    QString text;
    text.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        if (c != u'\\' || i + 1 == value.size()) {
            text += c;
            continue;
        }
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case 's':
            text += u' ';
            break;
        case 'n':
            text += u'\n';
            break;
        case 't':
            text += u'\t';
            break;
        case 'r':
            text += u'\r';
            break;
        default:
            text += next;
            break;
        }
    }
    return text;
}

} // namespace

Result<DesktopEntry> DesktopEntry::read(const QString& path)
{
    const Result<QByteArray> bytes = readRegularFile(path, kLargestEntry);
    if (!bytes)
        return bytes.error();
    Result<DesktopEntry> entry = parse(QString::fromUtf8(*bytes));
    if (!entry)
        return Error{entry.error().kind, path + QStringLiteral(": ") + entry.error().message};
    return entry;
}

Result<DesktopEntry> DesktopEntry::parse(const QString& text)
{
    DesktopEntry entry;
    bool inMainGroup = false;
    bool hasMainGroup = false;
    for (const QString& raw : text.split(u'\n')) {
        const QString line = raw.trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            // Another group's header, such as [Desktop Action new], switches collecting off, so a
            // Name or Exec below it cannot pass for the main one.
            inMainGroup = line == kMainGroup;
            hasMainGroup = hasMainGroup || inMainGroup;
            continue;
        }
        const qsizetype equals = line.indexOf(u'=');
        if (!inMainGroup || equals <= 0)
            continue;
        // The value is trimmed before it is unescaped, so a blank written as \s at either end
        // survives.
        const QString key = line.left(equals).trimmed();
        // The first occurrence of a key counts.
        if (!entry.keys.contains(key))
            entry.keys.insert(key, unescaped(line.mid(equals + 1).trimmed()));
    }
    if (!hasMainGroup)
        return Error{ErrorKind::Malformed, QStringLiteral("no %1 group").arg(kMainGroup)};
    return entry;
}

std::optional<QString> DesktopEntry::value(const QString& key) const
{
    const auto found = keys.constFind(key);
    if (found == keys.constEnd())
        return std::nullopt;
    return *found;
}

bool DesktopEntry::isHidden() const
{
    return value(QStringLiteral("Hidden")) == QStringLiteral("true");
}

QMap<QString, QString> DesktopEntry::localizedNames() const
{
    QMap<QString, QString> names;
    for (auto it = keys.constBegin(); it != keys.constEnd(); ++it) {
        const QString& key = it.key();
        if (!key.startsWith(QStringLiteral("Name[")) || !key.endsWith(u']'))
            continue;
        // The prefix takes 5 characters and the closing bracket 1: Name[de] has 8, so 2 are taken
        // from index 5, giving de.
        QString locale = key.mid(5, key.size() - 6);
        // lang_COUNTRY.ENCODING@MODIFIER: the encoding says nothing of the language.
        const qsizetype dot = locale.indexOf(u'.');
        if (dot >= 0) {
            const qsizetype at = locale.indexOf(u'@', dot);
            locale = locale.left(dot) + (at >= 0 ? locale.mid(at) : QString());
        }
        // Two keys can shrink to one locale. The map is in key order, where Name[de.UTF-8] sorts
        // before Name[de], so the plain key's text is inserted last and stays.
        if (!locale.isEmpty())
            names.insert(locale, it.value());
    }
    return names;
}

QString quotedExecArgument(const QString& argument)
{
    // Quoted only where it must be: the generic opener of xdg-utils takes the first word of Exec
    // as the program and knows no quotes.
    static const QString reserved = QStringLiteral(" \t\n\"'\\><~|&;$*?#()`");
    const bool plain = !argument.isEmpty() &&
                       std::none_of(argument.begin(), argument.end(),
                                    [](QChar c) { return reserved.contains(c); });
    QString quoted = plain ? argument : QStringLiteral("\"");
    if (!plain) {
        for (const QChar c : argument) {
            if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
                quoted += u'\\';
            quoted += c;
        }
        quoted += u'"';
        // This runs after the quoting, so the backslashes added there are doubled too: a$b becomes
        // "a\\$b" in the file, which parse() reads back as "a\$b".
        quoted.replace(u'\\', QStringLiteral("\\\\"));
    }
    quoted.replace(u'%', QStringLiteral("%%"));
    return quoted;
}

} // namespace quillon::platform
