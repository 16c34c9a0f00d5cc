/*
 * Turns the groups read from a result into the texts, files and ordered steps that each kind of
 * application is offered. steps() is the centre: it collects the screenshots and the optional
 * session video, has text() and numberedImageText() write the wordings, and fills one target per
 * known application plus three for web pages. The rest serves the moment of pasting: spacing
 * around the caret, finding a note or footer already in a field, and telling local hosts. Image
 * numbers come from counters that run across all groups of one call, so the groups must be walked
 * in order.
 */
#include "paste/ClipText.h"

#include "core/Text.h"
#include "paste/Clipboard.h"
#include "platform/Defaults.h"
#include "services/L.h"
#include "services/SessionStore.h"
#include "services/SessionText.h"

#include <QFileInfo>

namespace quillon::Clipboard {

namespace {

const QString kParagraphBreak = QStringLiteral("\n\n");
// Closing punctuation after which a reference loses its leading space.
const QString kCJKClosing = QStringLiteral("。！？；：，）」』”");
// Opening characters after which pasted text gets no leading space.
const QString kOpenings = QStringLiteral("([{\"'“‘/");
const QString kAttachVideoSetting = QStringLiteral("attachVideo");
// Chat applications whose targets paste in rich steps.
const QSet<QString> kStepApps = {QStringLiteral("Notion")};
constexpr double kBytesPerMebibyte = 1048576;

QString imageRef(int number)
{
    return L(QStringLiteral("clip.imageRef"), {number});
}

QString refsClause(const QString& references)
{
    return L(QStringLiteral("clip.refs"), {references});
}

bool endsWithCJKClosing(const QString& text)
{
    return !text.isEmpty() && kCJKClosing.contains(text.back());
}

// The clause after a text; its leading space goes after CJK closing punctuation.
QString clauseAfter(const QString& text, QString clause)
{
    // The clause brings its own leading space, which suits Latin text; after "。" that one space is
    // removed.
    if (endsWithCJKClosing(text) && clause.startsWith(u' '))
        clause.remove(0, 1);
    return clause;
}

// Matches a bracketed remark at the very end, with the space before it: "Click Save (toolbar)"
// becomes "Click Save". A remark with brackets inside it is not matched as a whole.
const text::Regex& trailingRemark()
{
    static const text::Regex regex(QStringLiteral("\\s*[（(][^（()）]*[）)]$"));
    return regex;
}

QString withoutActionPrefix(const QString& text)
{
    return text.startsWith(kAIMarker) ? text.mid(kAIMarker.size()) : text;
}

// Works on code points, so a character stored as a surrogate pair comes back whole and not as half
// a pair.
std::optional<char32_t> firstScalar(const QString& text)
{
    const auto scalars = text.toUcs4();
    return scalars.isEmpty() ? std::nullopt : std::optional<char32_t>(scalars.front());
}

std::optional<char32_t> lastScalar(const QString& text)
{
    const auto scalars = text.toUcs4();
    return scalars.isEmpty() ? std::nullopt : std::optional<char32_t>(scalars.back());
}

bool isBreak(std::optional<char32_t> scalar)
{
    return scalar && text::isLineBreak(*scalar);
}

// False for no scalar, so an empty side never counts as CJK.
bool isCJKScalar(std::optional<char32_t> scalar)
{
    return scalar && containsCJK(QString::fromUcs4(&*scalar, 1));
}

struct SessionVideo
{
    QString path;
    double mebibytes = 0;
};

// None when the setting is off or the session has no video file. The size is kept as a fraction,
// so the comparison with an application's limit is not rounded.
std::optional<SessionVideo> attachedVideo(const QString& sessionFolder)
{
    if (!platform::settings()->boolValue(kAttachVideoSetting))
        return std::nullopt;
    const QFileInfo video(sessionVideo(sessionFolder));
    if (!video.exists())
        return std::nullopt;
    return SessionVideo{video.absoluteFilePath(), double(video.size()) / kBytesPerMebibyte};
}

// Keeps reading order and duplicates. numberedImageText counts in the same walk, so its number 3
// is the third entry here.
QStringList allImages(const std::vector<Group>& groups)
{
    QStringList images;
    for (const Group& group : groups) {
        for (const Line& line : group) {
            if (line.image)
                images << *line.image;
        }
    }
    return images;
}

// Names no screenshot, because this wording is meant to hold even where the images do not arrive;
// only the marker of action lines is exchanged.
QString plainWebText(const std::vector<Group>& groups)
{
    QStringList paragraphs;
    for (const Group& group : groups) {
        QStringList texts;
        for (const Line& line : group) {
            texts << (line.isAction && line.text.startsWith(kAIMarker)
                          ? kWebMarker + line.text.mid(kAIMarker.size())
                          : line.text);
        }
        paragraphs << texts.join(u'\n');
    }
    return paragraphs.join(kParagraphBreak);
}

QString withNote(const QString& text, const char* noteKey)
{
    return text + kParagraphBreak + L(QString::fromLatin1(noteKey));
}

} // namespace

bool Rich::hasImage() const
{
    return std::any_of(pieces.begin(), pieces.end(),
                       [](const Piece& piece) { return piece.kind == Piece::Kind::image; });
}

// The number is the caller's and goes up only for a line with an image, so numbering continues
// from call to call. The remark is cut before the clause is added; the other way round, a clause
// ending in a bracket could be cut instead.
QString richLineText(const Line& line, int& number)
{
    const QString text = trailingRemark().replaceAll(withoutActionPrefix(line.text), u"");
    if (!line.image)
        return text;
    return text + clauseAfter(text, refsClause(imageRef(++number)));
}

// Writes the references that found no text as a paragraph of their own and empties the list. The
// trim takes off the clause's leading space, which has nothing to follow here.
void flushRefs(QStringList& pending, QStringList& out)
{
    if (pending.isEmpty())
        return;
    out << text::trimSpacesAndTabs(refsClause(pending.join(L(QStringLiteral("clip.listSep")))));
    pending.clear();
}

// Action lines give only their image numbers, not their words. If a first group has images 1 and 2
// but no text, and a second has "Fix it" with image 3, the result is a paragraph for 1 and 2, then
// "Fix it" with the clause for 3.
QString text(const std::vector<Group>& groups)
{
    int counter = 0;
    QStringList pending;
    QStringList paragraphs;
    for (const Group& group : groups) {
        QStringList references;
        QStringList texts;
        for (const Line& line : group) {
            if (line.isAction && line.image)
                references << imageRef(++counter);
            if (!line.isAction)
                texts << line.text;
        }
        const QString groupText = texts.join(u'\n');
        // References wait here until a group with text comes, or until the final flush.
        if (groupText.isEmpty()) {
            pending += references;
            continue;
        }
        // Must run before this group's text is added, or the waiting lower numbers would come
        // after it.
        flushRefs(pending, paragraphs);
        paragraphs << (references.isEmpty()
                           ? groupText
                           : groupText +
                                 clauseAfter(groupText, refsClause(references.join(
                                                            L(QStringLiteral("clip.listSep"))))));
    }
    flushRefs(pending, paragraphs);
    return paragraphs.join(kParagraphBreak);
}

// Keeps every line, unlike text(), and puts the image number inside the line. "Click Save
// (toolbar)" with the first image becomes "Click Save (toolbar, " plus the reference to 1 plus
// ")"; a line without a closing bracket gets the clause at its end.
QString numberedImageText(const std::vector<Group>& groups, const QString& marker)
{
    int counter = 0;
    QStringList paragraphs;
    for (const Group& group : groups) {
        QStringList texts;
        for (const Line& line : group) {
            QString text = line.text;
            // Only action lines are changed, so ordinary text that happens to start with the same
            // marker stays as written.
            if (line.isAction && marker != kAIMarker && text.startsWith(kAIMarker))
                text = marker + text.mid(kAIMarker.size());
            if (line.image) {
                const int number = ++counter;
                if (text.isEmpty()) {
                    text = refsClause(imageRef(number));
                } else if (text.endsWith(u'）')) {
                    // The bracket is taken off and put back after the number, so that the
                    // reference lands inside it.
                    text.chop(1);
                    text += L(QStringLiteral("clip.inlineImage"), {number}) + u'）';
                } else if (text.endsWith(u')')) {
                    text.chop(1);
                    text += QStringLiteral(", ") + imageRef(number) + u')';
                } else {
                    text += refsClause(imageRef(number));
                }
            }
            texts << text;
        }
        paragraphs << texts.join(u'\n');
    }
    return paragraphs.join(kParagraphBreak);
}

// An action line contributes its image but not its words. In a line with both, the text comes
// before the image, which fixes the order that richSteps pastes in.
Rich rich(const std::vector<Group>& groups)
{
    Rich result;
    for (const Group& group : groups) {
        for (const Line& line : group) {
            if (!line.isAction)
                result.pieces.push_back({Rich::Piece::Kind::text, line.text});
            if (line.image)
                result.pieces.push_back({Rich::Piece::Kind::image, *line.image});
        }
    }
    const bool anyText =
        std::any_of(result.pieces.begin(), result.pieces.end(),
                    [](const Rich::Piece& p) { return p.kind == Rich::Piece::Kind::text; });
    // Images alone would lose what was done, so the action sentences are kept as the fallback. An
    // ordinary line counts as text even when it is empty.
    if (!anyText)
        result.fallback = actionText(groups);
    return result;
}

// One counter serves all groups, so the numbers do not start again at 1 in each group.
QString actionText(const std::vector<Group>& groups)
{
    int counter = 0;
    QStringList sentences;
    for (const Group& group : groups) {
        for (const Line& line : group) {
            if (line.isAction)
                sentences << richLineText(line, counter);
        }
    }
    return sentences.join(u'\n');
}

std::optional<PasteTarget> chatGPTTarget(const std::vector<PasteTarget>& targets)
{
    const auto found = std::find_if(targets.begin(), targets.end(), [](const PasteTarget& t) {
        return t.name == QStringLiteral("ChatGPT");
    });
    return found == targets.end() ? std::nullopt : std::optional(*found);
}

QString richText(const std::vector<Rich::Piece>& pieces)
{
    QStringList texts;
    for (const Rich::Piece& piece : pieces) {
        if (piece.kind == Rich::Piece::Kind::text)
            texts << piece.value;
    }
    return texts.join(kParagraphBreak);
}

// Neighbouring texts become one step, and each image is a step of its own. The pieces image A,
// "x", "y", image B with a video V first give A, "x" and "y" joined, B, V; the text then moves to
// the front, for the result always starts with a text step unless it is empty.
std::vector<PasteStep> richSteps(const std::vector<Rich::Piece>& pieces,
                                 const std::optional<QString>& video)
{
    std::vector<PasteStep> result;
    QStringList pending;
    // Has to run before each image and once after the loop, or texts would slip behind the image
    // or be lost.
    auto flushTexts = [&] {
        if (!pending.isEmpty())
            result.push_back(PasteStep::ofText(pending.join(kParagraphBreak)));
        pending.clear();
    };
    for (const Rich::Piece& piece : pieces) {
        if (piece.kind == Rich::Piece::Kind::text) {
            pending << piece.value;
            continue;
        }
        flushTexts();
        result.push_back(PasteStep::ofFiles({piece.value}));
    }
    flushTexts();
    if (video)
        result.push_back(PasteStep::ofFiles({*video}));
    if (!result.empty() && result.front().kind == PasteStep::Kind::files) {
        const auto firstText = std::find_if(result.begin(), result.end(), [](const PasteStep& s) {
            return s.kind == PasteStep::Kind::text;
        });
        if (firstText == result.end()) {
            // With files only, an empty text step keeps the rule that text comes first.
            result.insert(result.begin(), PasteStep::ofText(QString()));
        } else {
            // Copied before the erase, which invalidates the iterator.
            PasteStep moved = *firstText;
            result.erase(firstText);
            result.insert(result.begin(), std::move(moved));
        }
    }
    return result;
}

// The order of the result is fixed: chat applications, AI applications, then the three web
// targets. Reads the video setting and the file's size once for all of them.
std::vector<PasteTarget> steps(const std::vector<Group>& groups, const QString& sessionFolder)
{
    const QStringList images = allImages(groups);
    const std::optional<SessionVideo> video = attachedVideo(sessionFolder);
    const QString chatText = text(groups);
    std::vector<PasteTarget> targets;

    for (const ChatApp& row : chatApps()) {
        // The video needs a free place of its own: with a limit of 10 files, 9 images leave room
        // and 10 do not. A size equal to the limit still passes.
        const bool takesVideo =
            video && row.maxVideoMB >= video->mebibytes && images.size() < row.maxFiles;
        PasteTarget target{.name = row.name, .bundleIDs = row.bundleIDs, .hosts = row.hosts};
        target.text = takesVideo ? chatText + kParagraphBreak + L(QStringLiteral("clip.withVideo"))
                                 : chatText;
        target.files = images.mid(0, row.maxFiles);
        if (takesVideo)
            target.files << video->path;
        if (kStepApps.contains(row.name))
            target.steps = richSteps(rich(groups).pieces,
                                     takesVideo ? std::optional(video->path) : std::nullopt);
        targets.push_back(std::move(target));
    }

    // The note is the last paragraph, which is where trailingNote looks for it.
    const QString aiText = withNote(numberedImageText(groups, kAIMarker), "clip.aiNote");
    for (const AIApp& row : aiApps()) {
        targets.push_back(PasteTarget{.name = row.name,
                                      .bundleIDs = row.bundleIDs,
                                      .text = aiText,
                                      .files = images.mid(0, row.maxFiles),
                                      .hosts = row.hosts});
    }

    const QStringList webImages = images.mid(0, kMostWebImages);
    const QString webText = withNote(numberedImageText(groups, kWebMarker), "clip.webNote");
    // Shared by kWebText and kWebTry: it has no image numbers and ends in the imageless note, so
    // it stays true if no image follows.
    const QString plainText = withNote(plainWebText(groups), "clip.webNoteNoImages");
    // The text goes first and each image follows as a separate step, so an image that is not taken
    // does not cost the text.
    auto imageSteps = [&webImages](const QString& first) {
        std::vector<PasteStep> result{PasteStep::ofText(first)};
        for (const QString& image : webImages)
            result.push_back(PasteStep::ofImage(image));
        return result;
    };
    targets.push_back(PasteTarget{.name = kWebText, .text = plainText});
    targets.push_back(PasteTarget{
        .name = kWebTry, .text = plainText, .files = webImages, .steps = imageSteps(plainText)});
    targets.push_back(PasteTarget{
        .name = kWeb, .text = webText, .files = webImages, .steps = imageSteps(webText)});
    return targets;
}

// Returns what to put before and after the pasted text so that it does not run into its
// surroundings; nothing for an empty paste. Inline, "fix" between "see" and "now" gets a space on
// both sides, while after "(" or next to a CJK character it gets none there.
std::pair<QString, QString> affix(const QString& pasted, const QString& before,
                                  const QString& after, PasteShape shape)
{
    if (pasted.isEmpty())
        return {};
    const std::optional<char32_t> last = lastScalar(before);
    const std::optional<char32_t> next = firstScalar(after);
    if (shape == PasteShape::block) {
        // Characters are grapheme clusters: "\r\n" is one line break.
        const std::vector<QStringView> characters = text::graphemes(before);
        auto isBreakCharacter = [](QStringView character) {
            return isBreak(firstScalar(character.toString()));
        };
        QString prefix;
        // Aims at one blank line: "b" before the caret gets two breaks, "b" and a break get one
        // more, and two breaks get none. The middle case needs exactly two characters, so `before`
        // should be what caretNeighbours returns, not the whole field.
        if (!characters.empty() && !isBreakCharacter(characters.back()))
            prefix = QStringLiteral("\n\n");
        else if (characters.size() == 2 && !isBreakCharacter(characters[0]) &&
                 isBreakCharacter(characters[1]))
            prefix = QStringLiteral("\n");
        const QString suffix = next && !isBreak(next) ? QStringLiteral("\n\n") : QString();
        return {prefix, suffix};
    }
    // The range test comes before the cast, because a scalar above 0xFFFF does not fit one
    // char16_t and would be cut to an unrelated character.
    const bool noPrefix = !last || QChar::isSpace(*last) || isCJKScalar(last) ||
                          isCJKScalar(firstScalar(pasted)) ||
                          (*last < 0x10000 && kOpenings.contains(QChar(char16_t(*last))));
    // Only a letter or digit needs the space; before punctuation such as "," it would be wrong.
    const bool spaceAfter = next && QChar::isLetterOrNumber(*next) && !isCJKScalar(next) &&
                            !isCJKScalar(lastScalar(pasted));
    return {noPrefix ? QString() : QStringLiteral(" "),
            spaceAfter ? QStringLiteral(" ") : QString()};
}

// Cuts by grapheme, so "ab\r\n" gives "b\r\n": two characters, the break being one. Two are enough
// for affix to tell a line end from a blank line.
std::pair<QString, QString> caretNeighbours(const QString& before, const QString& after)
{
    const std::vector<QStringView> previous = text::graphemes(before);
    const std::vector<QStringView> next = text::graphemes(after);
    QString lastTwo;
    for (std::size_t i = previous.size() > 2 ? previous.size() - 2 : 0; i < previous.size(); ++i)
        lastTwo += previous[i];
    return {lastTwo, next.empty() ? QString() : next.front().toString()};
}

// trailingNote returns the first match, so the order decides if one note is the ending of another.
QStringList notes()
{
    return {L(QStringLiteral("clip.aiNote")), L(QStringLiteral("clip.aiNoteNoImages")),
            L(QStringLiteral("clip.webNote")), L(QStringLiteral("clip.webNoteNoImages"))};
}

// The note must stand in the last line that is not blank, and that line must not be the first of
// the text. Returned is the whole line, with anything beside the note but without trailing
// whitespace.
std::optional<QString> noteLine(const QString& beforeCaret, const QString& note)
{
    const QString trimmed = trimTrailingWhitespace(beforeCaret);
    const qsizetype at = trimmed.lastIndexOf(note);
    if (at < 0 || note.isEmpty())
        return std::nullopt;
    // A break after the last occurrence means that other text follows, so the note is no longer at
    // the end.
    if (trimmed.indexOf(u'\n', at + note.size()) >= 0)
        return std::nullopt;
    const qsizetype lineStart = QStringView(trimmed).left(at).lastIndexOf(u'\n');
    if (lineStart < 0)
        return std::nullopt;
    return trimmed.mid(lineStart + 1);
}

// Whitespace is removed on both sides before comparing, so a field that changed the spacing still
// matches. The line must equal a candidate as a whole; containing one is not enough.
bool isNoteLine(const QString& line)
{
    const QString bare = removeWhitespace(line);
    QStringList candidates = notes();
    candidates << footerText() << L(QStringLiteral("out.footerShort"), {guideLink()});
    return std::any_of(candidates.begin(), candidates.end(), [&bare](const QString& candidate) {
        return removeWhitespace(candidate) == bare;
    });
}

QString joinIntoOneLine(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n')) {
        // Blank lines are dropped before joining, so they leave no gap in the line.
        if (!line.trimmed().isEmpty())
            lines << line.trimmed();
    }
    return joinParagraphs(lines);
}

// Tells how many more deletions a partly removed footer needs. Tries the footer cut to 12
// characters, then 11, down to 1, against the end of the text: a match at 5 gives 2 because of the
// cap, a match at 1 gives 1, and no match gives 0.
int remainingDeletes(const QString& beforeCaret, const QString& footer)
{
    constexpr qsizetype kLongestRemainder = 12;
    constexpr int kMostExtraDeletes = 2;
    const QString trimmed = trimTrailingWhitespace(beforeCaret);
    // The longest cut goes first, or a short chance match would hide a longer remainder.
    for (qsizetype k = std::min(kLongestRemainder, text::graphemeCount(footer)); k > 0; --k) {
        if (trimmed.endsWith(text::cutGraphemes(footer, k)))
            return int(std::min<qsizetype>(k, kMostExtraDeletes));
    }
    return 0;
}

// Expects a bare host without a port: "localhost:3000" contains a colon and would be tested as an
// IPv6 address. Case does not matter, and brackets as in "[::1]" are taken off first.
bool isLocalHost(const QString& rawHost)
{
    static const QStringList names = {QStringLiteral("localhost"), QStringLiteral("0.0.0.0"),
                                      QStringLiteral("::1")};
    static const QStringList suffixes = {
        QStringLiteral(".localhost"), QStringLiteral(".local"), QStringLiteral(".test"),
        QStringLiteral(".internal"),  QStringLiteral(".lan"),   QStringLiteral(".home.arpa")};
    static const QStringList ipv6Local = {QStringLiteral("fe8"), QStringLiteral("fe9"),
                                          QStringLiteral("fea"), QStringLiteral("feb"),
                                          QStringLiteral("fc"),  QStringLiteral("fd")};
    static const text::Regex decimal(QStringLiteral("^[+-]?[0-9]+$"));

    QString host = rawHost.toLower();
    if (host.startsWith(u'[') && host.endsWith(u']'))
        host = host.mid(1, host.size() - 2);
    if (names.contains(host) ||
        std::any_of(suffixes.begin(), suffixes.end(),
                    [&host](const QString& suffix) { return host.endsWith(suffix); }))
        return true;
    // The prefixes are tried only when there is a colon, so a domain name that begins with "fc" or
    // "fd" is not taken for an address.
    if (host.contains(u':'))
        return std::any_of(ipv6Local.begin(), ipv6Local.end(),
                           [&host](const QString& prefix) { return host.startsWith(prefix); });
    // Empty parts are skipped, so "10.0.0.1." with a final dot still gives four numbers.
    const QStringList parts = host.split(u'.', Qt::SkipEmptyParts);
    if (parts.size() != 4)
        return false;
    std::vector<int> numbers;
    for (const QString& part : parts) {
        if (!decimal.contains(part))
            return false;
        bool ok = false;
        const int value = part.toInt(&ok);
        if (!ok || value < 0 || value > 255)
            return false;
        numbers.push_back(value);
    }
    const int a = numbers[0];
    const int b = numbers[1];
    return a == 10 || a == 127 || (a == 169 && b == 254) || (a == 172 && b >= 16 && b <= 31) ||
           (a == 192 && b == 168) || (a == 100 && b >= 64 && b <= 127);
}

// Leading whitespace stays, so positions found in the result also hold in the original text.
QString trimTrailingWhitespace(const QString& text)
{
    qsizetype end = text.size();
    while (end > 0 && text.at(end - 1).isSpace())
        --end;
    return text.left(end);
}

QString removeWhitespace(const QString& text)
{
    QString result;
    for (const QChar c : text) {
        if (!c.isSpace())
            result += c;
    }
    return result;
}

// Counts code points: an emoji stored as a surrogate pair is 1 here but 2 in size(), while a
// letter with a combining accent is 2.
qsizetype scalarCount(const QString& text)
{
    return text.toUcs4().size();
}

} // namespace quillon::Clipboard
