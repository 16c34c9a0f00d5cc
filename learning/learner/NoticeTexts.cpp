/*
 * Builds the texts of the learning notices and, in the other direction, gets the term back out of
 * a finished text. noticeText picks a wording that names the replaced word if fixPair finds one
 * fit to show, and a plain list of terms otherwise. termInToast turns the same localized formats
 * into regular expressions, so both directions depend on the placeholders defined here.
 */
#include "learning/learner/NoticeTexts.h"

#include "core/Text.h"
#include "services/L.h"
#include "services/SessionText.h"

namespace quillon::CorrectionRules {

using namespace text;

namespace {

const QString kReplacedPlaceholder = QStringLiteral("%1$@");
const QString kTermPlaceholder = QStringLiteral("%2$@");

bool holdsLineBreak(const QString& text)
{
    // Covers line feed, vertical tab, form feed and carriage return as one range, then next line
    // and the Unicode line and paragraph separators.
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if ((u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029)
            return true;
    }
    return false;
}

// ICU regular-expression syntax: ASCII punctuation quoted, every other character literal.
QString escapedForRegex(const QString& text)
{
    QString out;
    for (const QChar c : text) {
        // Letters and digits must stay bare, since a backslash would give them a meaning of their
        // own, as in \d.
        if (c.unicode() < 0x80 && !c.isLetterOrNumber() && c != u'_' && c != u' ')
            out.append(u'\\');
        out.append(c);
    }
    return out;
}

// The format with its term captured and its replaced word skipped.
QString patternOf(const QString& format)
{
    // "Fixed %1$@ to %2$@?" becomes "^Fixed (?:.+?) to (?<to>.+?)\?$". The anchors stretch the
    // lazy groups over the whole text, and any further term placeholder becomes a back-reference
    // that must repeat the captured term.
    const QStringList pieces = format.split(kTermPlaceholder);
    QStringList escaped;
    for (const QString& piece : pieces) {
        QStringList parts;
        for (const QString& part : piece.split(kReplacedPlaceholder))
            parts.append(escapedForRegex(part));
        escaped.append(parts.join(QStringLiteral("(?:.+?)")));
    }
    return "^" + escaped.first() + "(?<to>.+?)" + escaped.mid(1).join(QStringLiteral("\\k<to>")) +
           "$";
}

} // namespace

std::optional<std::pair<QString, QString>> fixPair(const QStringList& terms,
                                                   const QMap<QString, QString>& from)
{
    if (terms.size() != 1 || !from.contains(terms.first()))
        return std::nullopt;
    const QString& term = terms.first();
    const QString word = tightenCJKSpaces(from.value(term).trimmed());
    // The replaced word is shown only if it is non-empty, differs from the term, fits the length
    // limit and stays on one line.
    if (word.isEmpty() || word == term || graphemeCount(word) > kMaxShownReplacedWord ||
        holdsLineBreak(word))
        return std::nullopt;
    return std::pair{word, term};
}

QString tightenCJKSpaces(const QString& text)
{
    const std::vector<QStringView> characters = graphemes(text);
    QString out;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        // Spaces at either end are kept. Neighbours are read from the input, not the output, so
        // both spaces of a double space between two CJK characters are dropped, each having one
        // such neighbour.
        const bool inner = i > 0 && i + 1 < characters.size();
        if (inner && characters[i] == u" " &&
            (isCJK(firstScalar(characters[i - 1])) || isCJK(firstScalar(characters[i + 1]))))
            continue;
        out.append(characters[i]);
    }
    return out;
}

QString noticeText(const QStringList& terms, const QMap<QString, QString>& from,
                   const QString& fixKey, const QString& plainKey)
{
    if (const auto pair = fixPair(terms, from))
        return L(fixKey, {pair->first, pair->second});
    return L(plainKey, {terms.join(L(QStringLiteral("clip.listSep")))});
}

QString addedNoticeText(const QStringList& terms, const QMap<QString, QString>& from)
{
    return noticeText(terms, from, QStringLiteral("learn.addedFix"), QStringLiteral("learn.added"));
}

QString askNoticeText(const QStringList& terms, const QMap<QString, QString>& from)
{
    return noticeText(terms, from, QStringLiteral("learn.askFix"), QStringLiteral("learn.ask"));
}

// Rewrites a notice that names the replaced word into its plain wording. Text that matches neither
// format comes back unchanged.
QString termInToast(const QString& text)
{
    const std::pair<QString, QString> keys[] = {
        {QStringLiteral("learn.addedFix"), QStringLiteral("learn.added")},
        {QStringLiteral("learn.askFix"), QStringLiteral("learn.ask")},
    };
    for (const auto& [fixKey, plainKey] : keys) {
        const QString format = L(fixKey);
        // patternOf adds a capture group even if the format has no term placeholder, so such a
        // format has to be skipped or it would capture unrelated text.
        if (!format.contains(kTermPlaceholder))
            continue;
        const Regex pattern(patternOf(format));
        if (!pattern.isValid())
            continue;
        const auto match = pattern.firstMatch(text);
        if (!match)
            continue;
        if (const auto term = match->group(QStringLiteral("to"), text))
            return L(plainKey, {*term});
    }
    return text;
}

} // namespace quillon::CorrectionRules
