/*
 * Groups timed speech segments into paragraphs and shapes the resulting text. transcriptParagraphs
 * derives the flags from a stored transcript and passes them to splitParagraphs, which walks the
 * segments once and asks one of two rule sets whether the next segment opens a paragraph. Both
 * rule sets rest on endsSentence, isUnfinished and startsWithCue, so a change to one of these
 * moves the breaks for both. detectList and joinLines build text from the pieces, while
 * applyLocalTone takes finished texts and looks back at the paragraphs to see how many segments
 * the first one held.
 */
#include "text/Paragraphs.h"

#include "core/Text.h"
#include "platform/Defaults.h"
#include "services/SessionText.h"
#include "services/Vendor.h"

#include <cmath>
#include <limits>

namespace quillon::SessionWriter {

namespace {

const QString kSentenceEndCharacters = QStringLiteral("。！？!?।॥؟۔");
const QString kClosingCharacters = QStringLiteral("”’」』）)\"'");
const QString kCommaLike = QStringLiteral("，,、；;：:");
const QString kJoiningPunctuation = QStringLiteral("。，！？；：、…,.!?;:");
const QString kFinalPeriods = QStringLiteral("。.．");

// The two lengths are in graphemes; the pauses below are in the unit of the segments' start and
// end times.
constexpr qsizetype kShortTranscriptCharacters = 120;
constexpr qsizetype kParagraphMinimum = 30;
constexpr double kSentencePause = 2.0;
constexpr double kPlainPause = 3.0;
constexpr double kSonioxPause = 7.0;
constexpr double kUnfinishedPause = 10.0;

const text::Regex& listMarker()
{
    // A bullet needs white space after it, and a number must not run on into another digit: "3.
    // Milk" is an item, "3.5 litres" is not.
    static const text::Regex pattern(QStringLiteral("^([•◦▪‣·*\\-]\\s|\\d{1,3}[.)、．](?!\\d))"));
    return pattern;
}

const text::Regex& cue()
{
    // The lookaheads keep ordinary phrases out: "另外两个人" is no cue, and neither is "第二个是不是", while
    // "第二个是" and "第二点，" are. The anchor makes a cue count only at the start.
    static const text::Regex pattern(QStringLiteral(
        "^(首先|其次|另外(?![一二两三四五六七八九十几个的些半那这])|此外|再者|再一个|还有一个|"
        "再有就是|"
        "还有就是|另一个|另外一个|(第[二三四五六七八九十][点个条段]?|最后)(就是|是(?!不是|否)|[，,"
        "、：:])|"
        "接下来(?!的)|除此之外|对了|(First|Second|Third)ly\\b|(First|Second|Third|Finally|Lastly)"
        "\\s*,|"
        "Another thing\\b|One more thing\\b|In addition\\b|Besides\\b|By the way\\b)"));
    return pattern;
}

QString lastGrapheme(const QString& text)
{
    const auto clusters = text::graphemes(text);
    return clusters.empty() ? QString() : clusters.back().toString();
}

bool lastLineIsListItem(const QString& text)
{
    // Without the trim, a trailing newline would leave an empty last line and hide the item before
    // it.
    const QString lastLine = text.trimmed().split(u'\n').last();
    return listMarker().contains(lastLine);
}

// Rules tried in order: a suggested break after finished text, a long pause, then a sentence end
// in long text. Unfinished text raises the pause limit from 3 to 10 unless a cue follows: after
// "我觉得，" a gap of 5 keeps "可以" in the paragraph but lets "另外，" open a new one.
bool splitsGeneral(const QString& previous, const QString& current, qsizetype paragraphLength,
                   double gap, int index, bool longText, bool assumeOpen, const QSet<int>& breaks)
{
    const bool open = isUnfinished(previous, assumeOpen);
    const bool extended = open && !startsWithCue(current);
    if (breaks.contains(index) && !open)
        return true;
    if (gap > (extended ? kUnfinishedPause : kPlainPause))
        return true;
    return longText && endsSentence(previous) && paragraphLength >= kParagraphMinimum &&
           (gap >= kSentencePause || startsWithCue(current));
}

// Waits longer than splitsGeneral: the limit is 7, or 10 after unfinished text with no cue. A cue,
// a list item or a trailing newline lowers it to 3, so a gap of 4 splits after "2. Milk" but not,
// by itself, after a plain sentence. In long text a sentence end splits only before a cue,
// whatever the pause.
bool splitsSoniox(const QString& previous, const QString& current, qsizetype paragraphLength,
                  double gap, int index, bool longText, bool assumeOpen, const QSet<int>& breaks)
{
    const bool isCue = startsWithCue(current);
    const bool marked = isCue || lastLineIsListItem(previous) || previous.endsWith(u'\n');
    const bool open = !previous.isEmpty() && isUnfinished(previous, assumeOpen);
    const double threshold = open && !isCue ? kUnfinishedPause : kSonioxPause;
    if (breaks.contains(index) && !previous.isEmpty() && !open)
        return true;
    if (gap > threshold || (marked && gap > kPlainPause))
        return true;
    return longText && endsSentence(previous) && paragraphLength >= kParagraphMinimum && isCue;
}

} // namespace

bool endsSentence(const QString& text)
{
    QString trimmed = text.trimmed();
    // Closing quotes and brackets are passed over, so “好。” counts as ended. Text made only of them
    // becomes empty and does not.
    while (!trimmed.isEmpty() && kClosingCharacters.contains(trimmed.back()))
        trimmed.chop(1);
    if (trimmed.isEmpty())
        return false;
    const QString last = lastGrapheme(trimmed);
    if (last.size() == 1 && kSentenceEndCharacters.contains(last.front()))
        return true;
    // One full stop ends a sentence, but a run of them is an ellipsis: "Done." is ended, "well..."
    // is not.
    return last == u"." && !trimmed.endsWith(QStringLiteral(".."));
}

// Empty text, an ended sentence and a list item count as finished. A final comma or colon means
// open whatever assumeOpen says; for other endings assumeOpen decides, since a missing mark tells
// something only where punctuation is expected.
bool isUnfinished(const QString& text, bool assumeOpen)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty() || endsSentence(trimmed) || lastLineIsListItem(trimmed))
        return false;
    const QString last = lastGrapheme(trimmed);
    if (last.size() == 1 && kCommaLike.contains(last.front()))
        return true;
    return assumeOpen;
}

bool startsWithCue(const QString& text)
{
    return cue().contains(text::trimSpacesAndTabs(text));
}

// Puts each segment in exactly one paragraph and keeps their order; no segments give no
// paragraphs. suggestedBreaks holds zero-based indexes of segments that may open a paragraph, so
// index 0 changes nothing.
std::vector<Paragraph> splitParagraphs(const std::vector<SpeechSegment>& segments, bool punctuated,
                                       bool soniox, const QSet<int>& suggestedBreaks)
{
    // Each segment's length is counted once: the open paragraph's length is kept as it grows, so
    // a transcript of many segments splits in linear time.
    std::vector<qsizetype> lengths;
    lengths.reserve(segments.size());
    qsizetype totalCharacters = 0;
    bool anyEndsSentence = false;
    for (const SpeechSegment& segment : segments) {
        lengths.push_back(text::graphemeCount(segment.text));
        totalCharacters += lengths.back();
        anyEndsSentence = anyEndsSentence || endsSentence(segment.text);
    }
    const bool longText = segments.size() >= 4 || totalCharacters > kShortTranscriptCharacters;
    // Punctuated text must also show at least one sentence end before a missing mark is read as an
    // open sentence.
    const bool assumeOpen = punctuated && anyEndsSentence;

    std::vector<Paragraph> paragraphs;
    qsizetype openParagraphLength = 0;
    double previousEnd = -std::numeric_limits<double>::infinity();
    for (std::size_t i = 0; i < segments.size(); ++i) {
        const SpeechSegment& segment = segments[i];
        // The first segment bypasses the rules, so paragraphs.back() has an entry to read below
        // and the infinite starting gap is not used.
        bool opens = paragraphs.empty();
        if (!opens) {
            const QString& previous = paragraphs.back().last();
            const double gap = segment.start - previousEnd;
            opens = soniox ? splitsSoniox(previous, segment.text, openParagraphLength, gap, int(i),
                                          longText, assumeOpen, suggestedBreaks)
                           : splitsGeneral(previous, segment.text, openParagraphLength, gap,
                                           int(i), longText, assumeOpen, suggestedBreaks);
        }
        if (opens) {
            paragraphs.push_back(Paragraph{segment.text});
            // Reset before the addition below, which both branches share: lengths 20, 15 and 8
            // with a break before the third run as 20, 35, 8.
            openParagraphLength = 0;
        } else {
            paragraphs.back().append(segment.text);
        }
        openParagraphLength += lengths[i];
        previousEnd = segment.end;
    }
    return paragraphs;
}

std::vector<Paragraph> transcriptParagraphs(const TranscriptOutput& transcript)
{
    const QString cloudPrefix = QStringLiteral("cloud-");
    const bool punctuated = transcript.model.startsWith(cloudPrefix) || transcript.polishModel;
    const bool soniox = transcript.model == cloudPrefix + Vendor::code(QStringLiteral("soniox"));
    QSet<int> breaks;
    for (const int index : transcript.paragraphBreaks.value_or(std::vector<int>{}))
        breaks.insert(index);
    return splitParagraphs(transcript.segments, punctuated, soniox, breaks);
}

// Blank segments are skipped, and one that starts with a list marker goes on a new line. Otherwise
// the characters that meet decide on a space: "使用" and "Qt" give "使用 Qt".
QString detectList(const Paragraph& texts)
{
    QString result;
    for (const QString& original : texts) {
        QStringList lines = original.split(u'\n');
        for (QString& line : lines) {
            if (line.startsWith(QStringLiteral("- ")))
                line = QStringLiteral("• ") + line.mid(2);
        }
        const QString t = text::trimSpacesAndTabs(lines.join(u'\n'));
        if (t.isEmpty())
            continue;
        if (result.isEmpty()) {
            result = t;
        } else if (listMarker().contains(t)) {
            result += u'\n' + t;
        } else if (result.endsWith(u'\n') || t.startsWith(u'\n')) {
            while (result.endsWith(u' '))
                result.chop(1);
            result += t;
        } else {
            const char32_t last = text::lastScalar(result);
            // The range check guards the cast to 16 bits: the ideograph U+2002E would otherwise
            // shrink to U+002E and pass for a full stop.
            const bool lastIsJoining =
                last < 0x10000 && kJoiningPunctuation.contains(QChar(char16_t(last)));
            // After joining punctuation the mark alone decides, so "Hi," and "你好" give "Hi, 你好".
            if (lastIsJoining)
                result += text::isWideEastAsian(last) ? t : u' ' + t;
            else
                result += text::isWideEastAsian(last) && text::isWideEastAsian(text::firstScalar(t))
                              ? t
                              : u' ' + t;
        }
    }
    return result;
}

QString joinLines(const QString& text)
{
    // Every line break is a single UTF-16 unit.
    QStringList lines;
    qsizetype lineStart = 0;
    // The position past the end counts as a break, so the last line is added too: "a\nb" yields
    // "a" at 1 and "b" at 3.
    for (qsizetype i = 0; i <= text.size(); ++i) {
        if (i == text.size() || text::isLineBreak(text.at(i).unicode())) {
            lines.append(text.mid(lineStart, i - lineStart));
            lineStart = i + 1;
        }
    }
    return joinParagraphs(lines);
}

bool dropsFinalPeriod()
{
    const QVariant stored = platform::settings()->object(QStringLiteral("dropFinalPeriod"));
    return stored.typeId() != QMetaType::Bool || stored.toBool();
}

// Removes at most one period, and none after ".." or "。。". The result is trimmed of spaces and
// tabs even when no period goes.
QString withoutFinalPeriod(const QString& text)
{
    const QString trimmed = text::trimSpacesAndTabs(text);
    const QString last = lastGrapheme(trimmed);
    if (last.size() == 1 && kFinalPeriods.contains(last.front()) &&
        !trimmed.endsWith(QStringLiteral("..")) && !trimmed.endsWith(QStringLiteral("。。")))
        return trimmed.chopped(1);
    return trimmed;
}

bool isShortSentence(const QString& text)
{
    const QString trimmed = text.trimmed(); // the clusters point into it
    auto clusters = text::graphemes(trimmed);
    if (clusters.empty())
        return true;
    // The last grapheme is dropped whatever it is, so a closing mark is not taken for an inner one
    // and 31 graphemes still pass.
    clusters.pop_back();
    if (clusters.size() > 30)
        return false;
    for (std::size_t i = 0; i < clusters.size(); ++i) {
        const QStringView c = clusters[i];
        if (c == u"。" || c == u"！" || c == u"？")
            return false;
        // These marks end an inner sentence only before white space or a CJK character: "3.5 km."
        // stays short, "OK. Go." does not.
        if ((c == u"." || c == u"!" || c == u"?") && i + 1 < clusters.size()) {
            const QString next = clusters[i + 1].toString();
            if (next.front().isSpace() || isCJK(text::firstScalar(next)))
                return false;
        }
    }
    return true;
}

// The formal tone returns the texts untouched even with dropFinalPeriod set. With another tone or
// none, the period goes only from a single short text whose first paragraph held one segment.
QStringList applyLocalTone(const QStringList& texts, const std::vector<Paragraph>& paragraphs,
                           std::optional<Tone::Value> tone, bool dropFinalPeriod)
{
    if (texts.isEmpty())
        return texts;
    if (tone == Tone::veryCasual) {
        QStringList result;
        for (const QString& text : texts)
            result.append(Tone::applyVeryCasual(text));
        // Only the last text loses its period, and here dropFinalPeriod is not consulted.
        result.last() = withoutFinalPeriod(result.last());
        return result;
    }
    if (tone == Tone::formal)
        return texts;
    if (dropFinalPeriod && texts.size() == 1 && !paragraphs.empty() &&
        paragraphs.front().size() == 1 && isShortSentence(texts.front()))
        return {withoutFinalPeriod(texts.front())};
    return texts;
}

} // namespace quillon::SessionWriter
