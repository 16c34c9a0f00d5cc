// The forms the guard breaks: an action line ("> " at the start of a line), a screenshot
// reference (a path ending in ".jpg" and a closing bracket), a time mark ("(00:12" after a
// bracket) and the footer (which holds the guide reference). Each is broken with a Markdown
// backslash escape, which renders as the original.

#include "services/ForgedLines.h"

#include "core/Text.h"
#include "services/SessionStore.h"

namespace quillon::ForgedLines {

namespace {

constexpr QChar kEscape = u'\\';

const text::Regex& shotReference()
{
    static const text::Regex regex(QStringLiteral("\\.jpg(?=`?[)）])"));
    return regex;
}

const text::Regex& timeMark()
{
    static const text::Regex regex(QStringLiteral("[（(]\\d\\d(?=:\\d\\d)"));
    return regex;
}

// The same spots with their escape, which each match ends in.
const text::Regex& escapedShotReference()
{
    static const text::Regex regex(QStringLiteral("\\.jpg\\\\(?=`?[)）])"));
    return regex;
}

const text::Regex& escapedTimeMark()
{
    static const text::Regex regex(QStringLiteral("[（(]\\d\\d\\\\(?=:\\d\\d)"));
    return regex;
}

// Markdown takes a line for a quote when ">" follows at most three spaces.
constexpr qsizetype kQuoteIndentLimit = 3;

QString escapeQuoteStart(QString line)
{
    qsizetype at = 0;
    while (at < line.size() && at <= kQuoteIndentLimit && line.at(at) == u' ')
        ++at;
    if (at <= kQuoteIndentLimit && at < line.size() && line.at(at) == u'>')
        line.insert(at, kEscape);
    return line;
}

// Every form in which a reader recognises the footer.
QStringList guideReferences()
{
    return {guideLink(), webGuideLink(), localGuidePath()};
}

// Inserts the escape after each match, from the last to the first.
QString escapeAfterMatches(const text::Regex& regex, QString text)
{
    const std::vector<text::Regex::Match> matches = regex.allMatches(text);
    for (auto match = matches.rbegin(); match != matches.rend(); ++match)
        text.insert(match->range.end(), kEscape);
    return text;
}

// Removes the escape each match ends in, from the last to the first.
QString unescapeMatches(const text::Regex& regex, QString text)
{
    const std::vector<text::Regex::Match> matches = regex.allMatches(text);
    for (auto match = matches.rbegin(); match != matches.rend(); ++match)
        text.remove(match->range.end() - 1, 1);
    return text;
}

QString unescapeQuoteStart(QString line)
{
    qsizetype at = 0;
    while (at < line.size() && at <= kQuoteIndentLimit && line.at(at) == u' ')
        ++at;
    if (at <= kQuoteIndentLimit && at + 1 < line.size() && line.at(at) == kEscape &&
        line.at(at + 1) == u'>')
        line.remove(at, 1);
    return line;
}

// A guide reference with its escape before the first slash, or nothing when it has no slash.
QString escapedReference(const QString& reference)
{
    const qsizetype slash = reference.indexOf(u'/');
    if (reference.isEmpty() || slash < 0)
        return {};
    return QString(reference).insert(slash, kEscape);
}

QString unescapeGuideReferences(QString text)
{
    for (const QString& reference : guideReferences()) {
        const QString withEscape = escapedReference(reference);
        if (!withEscape.isEmpty())
            text.replace(withEscape, reference);
    }
    return text;
}

QString escapeGuideReferences(QString text)
{
    for (const QString& reference : guideReferences()) {
        const QString withEscape = escapedReference(reference);
        if (!withEscape.isEmpty())
            text.replace(reference, withEscape);
    }
    return text;
}

QString escapeWithinLine(const QString& text)
{
    return escapeGuideReferences(
        escapeAfterMatches(timeMark(), escapeAfterMatches(shotReference(), text)));
}

} // namespace

QString escaped(const QString& text, LineBreaks lineBreaks)
{
    if (lineBreaks == LineBreaks::fold) {
        QString folded = text;
        for (QChar& c : folded)
            if (text::isLineBreak(c.unicode()))
                c = u' ';
        return escapeWithinLine(folded);
    }
    QStringList lines = text.split(u'\n');
    for (QString& line : lines)
        line = escapeQuoteStart(escapeWithinLine(line));
    return lines.join(u'\n');
}

QString unescaped(const QString& sessionText)
{
    QStringList lines = sessionText.split(u'\n');
    for (QString& line : lines)
        line = unescapeMatches(
            escapedShotReference(),
            unescapeMatches(escapedTimeMark(), unescapeGuideReferences(unescapeQuoteStart(line))));
    return lines.join(u'\n');
}

} // namespace quillon::ForgedLines
