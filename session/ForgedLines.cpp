// Outside text (speech, window titles, element names, selections, error texts) written into the
// session file must not read back as one of the lines the program parses out of it: an action
// line ("> " at the start of a line), a screenshot reference (a path ending in ".jpg" and a
// closing bracket), a time mark ("(00:12" after a bracket) or the footer (which holds the guide
// reference). Each is broken with a Markdown backslash escape, which renders as the original.

#include "session/SessionWriter.h"

#include "core/Text.h"
#include "services/SessionStore.h"

namespace quillon::SessionWriter {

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

QString escapeGuideReferences(QString text)
{
    for (const QString& reference : guideReferences()) {
        const qsizetype slash = reference.indexOf(u'/');
        if (reference.isEmpty() || slash < 0)
            continue;
        for (qsizetype at = text.indexOf(reference); at >= 0;
             at = text.indexOf(reference, at + reference.size() + 1))
            text.insert(at + slash, kEscape);
    }
    return text;
}

QString escapeWithinLine(const QString& text)
{
    return escapeGuideReferences(
        escapeAfterMatches(timeMark(), escapeAfterMatches(shotReference(), text)));
}

} // namespace

QString escapeOutsideText(const QString& text, LineBreaks lineBreaks)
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

} // namespace quillon::SessionWriter
