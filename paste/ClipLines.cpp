/*
 * Reads a result's text back into groups of lines. lines() splits it into paragraphs and hands
 * each line to Line::parse, which uses trailingImage to find the screenshot reference and then
 * strips the time marks. The order inside parse matters, because each removal leaves the shape
 * that the next pattern expects. Paragraphs made up only of action lines wait until a paragraph
 * with other text takes them.
 */
#include "paste/ClipLines.h"

#include "core/Text.h"
#include "services/ForgedLines.h"
#include "services/SessionStore.h"

namespace quillon::Clipboard {

namespace {

const QString kParagraphBreak = QStringLiteral("\n\n");
const QString kActionPrefix = QStringLiteral("> ");
const QString kListPrefix = QStringLiteral("- ");
const QString kShotSuffix = QStringLiteral(".jpg");
constexpr QChar kBacktick = u'`';
constexpr QChar kClosingBracket = u')';
constexpr QChar kFullWidthClosingBracket = u'）';
// A label cut together with a path in backticks: 2 to 31 characters without these.
constexpr qsizetype kShortestLabel = 2;
// Counted from after ", " to the backtick, so a space before the backtick is included.
constexpr qsizetype kLongestLabel = 31;
const QString kLabelBreakers = QStringLiteral(",()（）`/");

// Finds "(01:23)" and the start of "(01:23, Save)", with either kind of opening bracket.
const text::Regex& timeMark()
{
    static const text::Regex regex(QStringLiteral("[（(]\\d\\d:\\d\\d(, |[）)])"));
    return regex;
}

const text::Regex& trailingTimeRange()
{
    static const text::Regex regex(QStringLiteral(" \\(\\d\\d:\\d\\d-\\d\\d:\\d\\d\\)$"));
    return regex;
}

// Turns "(01:23, Save)" into "(Save)", and "(01:23)" into "()", which emptyBrackets then removes.
// The opening bracket is group 1 and survives.
const text::Regex& markAfterBracket()
{
    static const text::Regex regex(QStringLiteral("([（(])\\d\\d:\\d\\d(-\\d\\d:\\d\\d)?(, )?"));
    return regex;
}

const text::Regex& emptyBrackets()
{
    static const text::Regex regex(QStringLiteral("\\s?(（）|\\(\\))"));
    return regex;
}

// Every match replaced by its first group.
QString replaceKeepingFirstGroup(const text::Regex& regex, const QString& subject)
{
    QString result;
    qsizetype copied = 0;
    for (const text::Regex::Match& match : regex.allMatches(subject)) {
        // Copies the untouched text between the previous match and this one; the text after the
        // last match is added on return.
        result += QStringView(subject).mid(copied, match.range.location - copied);
        if (match.groups.size() > 1 && match.groups[1])
            result += text::substring(subject, *match.groups[1]);
        copied = match.range.end();
    }
    return result + QStringView(subject).mid(copied);
}

// What can stand before a path. pathOffset leads from the opener's first character to the path's
// "/"; cutAtPath keeps the opener, so that its bracket still pairs with the closing one.
struct Opener
{
    QString characters;
    qsizetype pathOffset;
    bool cutAtPath;
};

// In table order: a later opener wins only with a path that starts strictly further right.
const std::vector<Opener>& openers()
{
    static const std::vector<Opener> table = {
        {QStringLiteral(", `/"), 3, false}, {QStringLiteral(", /"), 2, false},
        {QStringLiteral("`/"), 1, false},   {QStringLiteral("(/"), 1, true},
        {QStringLiteral("（/"), 1, true},
    };
    return table;
}

bool isGuideParagraph(const QString& piece)
{
    return piece.contains(guideLink()) || piece.contains(localGuidePath());
}

} // namespace

// In "Click (01:23, /s/3.jpg)" the last ".jpg" is at 18 and the bracket at 22. The opener ", /" at
// 12 gives a path start of 14 and a cut from 12, so the caller is left with "Click (01:23)".
// Without a bracket right after the name, or a backtick and then a bracket, there is no reference.
std::optional<ImageReference> trailingImage(const QString& line)
{
    const qsizetype jpg = line.lastIndexOf(kShotSuffix);
    if (jpg < 0)
        return std::nullopt;
    qsizetype closing = jpg + kShotSuffix.size();
    if (closing < line.size() && line.at(closing) == kBacktick)
        ++closing;
    if (closing >= line.size() ||
        (line.at(closing) != kClosingBracket && line.at(closing) != kFullWidthClosingBracket))
        return std::nullopt;

    const QStringView before = QStringView(line).left(jpg);
    std::optional<qsizetype> pathStart;
    qsizetype cutStart = 0;
    bool cutAtBacktick = false;
    for (const Opener& opener : openers()) {
        const qsizetype at = before.lastIndexOf(opener.characters);
        if (at < 0)
            continue;
        const qsizetype start = at + opener.pathOffset;
        // For ", `/" and "`/" on the same path the starts are equal, so the earlier entry wins and
        // the comma is cut as well.
        if (pathStart && start <= *pathStart)
            continue;
        pathStart = start;
        cutStart = opener.cutAtPath ? start : at;
        cutAtBacktick = opener.characters.startsWith(kBacktick);
    }
    if (!pathStart)
        return std::nullopt;

    if (cutAtBacktick) {
        // In "(01:23, Save `/s/3.jpg`)" the label "Save " has 5 characters and no breaker, so the
        // cut moves back to the comma and leaves "(01:23)". A label that is too long or holds a
        // breaker stays in the text.
        const qsizetype comma = QStringView(line).left(cutStart).lastIndexOf(u", ");
        if (comma >= 0) {
            const QStringView label = QStringView(line).mid(comma + 2, cutStart - comma - 2);
            const bool short_ = label.size() >= kShortestLabel && label.size() <= kLongestLabel;
            const bool plain = std::none_of(label.begin(), label.end(),
                                            [](QChar c) { return kLabelBreakers.contains(c); });
            if (short_ && plain)
                cutStart = comma;
        }
    }
    return ImageReference{.cutStart = cutStart,
                          .closing = closing,
                          .path = line.mid(*pathStart, jpg + kShotSuffix.size() - *pathStart)};
}

// "- Click (01:23, /s/3.jpg)" becomes the action "> Click" with the image "/s/3.jpg": both
// prefixes have two characters, and either one is written back as "> ".
Line Line::parse(const QString& raw)
{
    Line line;
    QString text = raw;
    if (text.startsWith(kActionPrefix) || text.startsWith(kListPrefix)) {
        text = text.mid(kActionPrefix.size());
        line.isAction = true;
    } else {
        // Has to be tested before the time marks are removed below.
        line.isAction = timeMark().contains(text);
    }
    // The image goes first: a bracket that held a time and a path is then a plain time mark, and
    // one that held only a path is empty.
    if (const auto reference = trailingImage(text)) {
        line.image = reference->path;
        text.remove(reference->cutStart, reference->closing - reference->cutStart);
    }
    text = trailingTimeRange().replaceAll(text, u"");
    text = replaceKeepingFirstGroup(markAfterBracket(), text);
    text = emptyBrackets().replaceAll(text, u"");
    // Comes after the patterns, so text that unescaping brings back is not taken for a mark.
    text = ForgedLines::unescaped(text);
    line.text = line.isAction ? kActionPrefix + text : text;
    return line;
}

// With A and B action-only paragraphs and P ordinary text, the order A, P, B gives one group
// holding all three. In A, P, B, Q the lines of B open the group of Q instead.
std::vector<Group> lines(const QString& markdown)
{
    std::vector<Group> groups;
    Group pending;
    for (const QString& rawPiece : markdown.split(kParagraphBreak)) {
        const QString piece = rawPiece.trimmed();
        if (piece.isEmpty() || isGuideParagraph(piece))
            continue;
        Group own;
        for (const QString& raw : piece.split(u'\n'))
            own.push_back(Line::parse(raw));
        const bool actionsOnly =
            std::all_of(own.begin(), own.end(), [](const Line& line) { return line.isAction; });
        if (actionsOnly) {
            pending.insert(pending.end(), own.begin(), own.end());
            continue;
        }
        own.insert(own.begin(), pending.begin(), pending.end());
        pending.clear();
        groups.push_back(std::move(own));
    }
    if (!pending.empty()) {
        // A result with nothing but action lines still yields one group.
        if (groups.empty())
            groups.push_back(std::move(pending));
        else
            groups.back().insert(groups.back().end(), pending.begin(), pending.end());
    }
    return groups;
}

bool containsCJK(QStringView text)
{
    for (const char32_t scalar : text.toUcs4()) {
        // Hangul syllables count here, unlike in the paragraph rules.
        if (text::isWideEastAsian(scalar) || text::blocks::kHangulSyllables.contains(scalar))
            return true;
    }
    return false;
}

} // namespace quillon::Clipboard
