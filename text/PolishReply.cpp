/*
 * Turns a polish reply into the final transcript. applyReply first replaces the texts sentence by
 * sentence, then drops the emptied segments, and last hands paragraphBreaks the record of which
 * ones stayed. That order matters, because the reply numbers its breaks by the original sentences.
 * fullWidthPunctuation tidies each accepted text, and neutralizedScreen serves the request side.
 */
#include "text/PolishReply.h"

#include "core/Text.h"
#include "text/PolishChecks.h"

#include <QHash>

#include <cmath>
#include <set>

namespace quillon::TranscriptPolisher {

namespace {

const QHash<QString, QString>& fullWidthForms()
{
    static const QHash<QString, QString> forms{
        {".", "。"}, {",", "，"}, {"?", "？"}, {"!", "！"}, {":", "："}, {";", "；"},
    };
    return forms;
}

// A break value as a 1-based sentence number, or none when it is anything else.
std::optional<int> sentenceNumber(const JsonValue& value, int count)
{
    if (!value.isNumber())
        return std::nullopt; // Booleans are not numbers here
    const double number = value.toDouble();
    // With a count of 4, the value 3 passes while 2.5, 0 and 5 do not. The range test also comes
    // before the cast, so the cast only sees values that fit an int.
    if (!std::isfinite(number) || number != std::trunc(number) || number < 1 || number > count)
        return std::nullopt;
    return int(number);
}

} // namespace

bool containsCJK(QStringView text)
{
    // Going through UCS-4 keeps ideographs beyond the 16-bit range whole; as UTF-16 they would be
    // two surrogates.
    for (const char32_t c : text.toUcs4()) {
        if (text::isKanaHanOrHangul(c))
            return true;
    }
    return false;
}

QString fullWidthPunctuation(const QString& text)
{
    const std::vector<QStringView> characters = text::graphemes(text);
    QString output;
    QStringView last;
    for (std::size_t i = 0; i < characters.size(); ++i) {
        const QStringView character = characters[i];
        const auto form = fullWidthForms().constFind(character.toString());
        const bool atEnd = i + 1 == characters.size();
        const QStringView following = atEnd ? QStringView() : characters[i + 1];
        const bool fitsAfter =
            atEnd || following == u" " || following == u"\n" || containsCJK(following);
        // Both neighbours decide. "好. 的" becomes "好。的", while "3.5" and "好.A" stay as they are. In
        // "好..." the first dot is followed by a dot and the others do not follow CJK, so an
        // ellipsis typed as dots is kept.
        if (form != fullWidthForms().constEnd() && !last.isEmpty() && containsCJK(last) &&
            fitsAfter) {
            output += *form;
            last = *form;
            // This skips the space in addition to the loop's own step, so the space is never
            // copied.
            if (following == u" ")
                ++i;
            continue;
        }
        output += character;
        last = character;
    }
    return output;
}

std::optional<std::vector<int>> paragraphBreaks(const std::optional<JsonValue>& breaks, int count,
                                                const std::vector<bool>& kept)
{
    // Each sentence number is used as an index into `kept`, so the two sizes must agree.
    if (!breaks || !breaks->isArray() || breaks->toArray().empty() || count == 0 ||
        std::size_t(count) != kept.size())
        return std::nullopt;
    std::vector<int> numbers;
    for (const JsonValue& value : breaks->toArray()) {
        const auto number = sentenceNumber(value, count);
        if (!number)
            return std::nullopt; // one bad element discards them all
        numbers.push_back(*number);
    }

    // Maps old positions to new ones, with none for a removed segment. With kept = yes, no, yes,
    // yes the map is 0, none, 1, 2. Breaks 2 and 4 then give 1 and 2: sentence 2 is gone, so its
    // break moves on to sentence 3.
    std::vector<std::optional<int>> newIndex(kept.size());
    int next = 0;
    for (std::size_t i = 0; i < kept.size(); ++i) {
        if (kept[i])
            newIndex[i] = next++;
    }

    // The set sorts the starts and merges breaks that land on the same remaining segment.
    std::set<int> starts;
    for (const int number : numbers) {
        for (std::size_t i = std::size_t(number - 1); i < kept.size(); ++i) {
            if (!newIndex[i])
                continue;
            // Index 0 begins the first paragraph anyway, so a break there says nothing.
            if (*newIndex[i] >= 1)
                starts.insert(*newIndex[i]);
            break;
        }
    }
    if (starts.empty())
        return std::nullopt;
    return std::vector<int>(starts.begin(), starts.end());
}

TranscriptOutput applyReply(const TranscriptOutput& transcript, const Reply& reply,
                            RecordingDiag* diagnostics)
{
    TranscriptOutput polished = transcript;
    std::vector<SpeechSegment>& segments = polished.segments;
    for (std::size_t i = 0; i < segments.size() && i < std::size_t(reply.texts.size()); ++i) {
        const QString& candidate = reply.texts[qsizetype(i)];
        // The marker must be caught before the check, since it stands for a missing answer and is
        // not text.
        if (candidate == kMissingMarker)
            continue;
        SpeechSegment& segment = segments[i];
        // The following segment has not been visited yet, so it is still the recognised text.
        const std::optional<QString> next =
            i + 1 < segments.size() ? std::optional(segments[i + 1].text) : std::nullopt;
        if (!checkOutput(candidate, segment.text, reply.noteApplied, next))
            continue;
        // An existing `raw` is left alone, so an earlier recognised text is not overwritten by a
        // later one.
        if (!segment.raw)
            segment.raw = segment.text;
        // An accepted candidate may be empty; the segment then goes in the loop below.
        segment.text = fullWidthPunctuation(candidate);
    }

    std::vector<bool> kept;
    std::vector<SpeechSegment> remaining;
    for (SpeechSegment& segment : segments) {
        // The flag is taken before the segment is moved from, and one is stored for removed
        // segments too, so `kept` still follows the original numbering.
        kept.push_back(!segment.text.isEmpty());
        if (kept.back())
            remaining.push_back(std::move(segment));
    }
    segments = std::move(remaining);

    const auto breaks = paragraphBreaks(reply.breaks, int(kept.size()), kept);
    if (diagnostics && breaks)
        diagnostics->set(QStringLiteral("polish_breaks"), std::int64_t(breaks->size()));
    polished.polishModel = reply.model;
    polished.noteApplied = reply.noteApplied ? std::optional(true) : std::nullopt;
    polished.paragraphBreaks = breaks;
    return polished;
}

QString neutralizedScreen(const QString& screen)
{
    static const text::Regex sectionTag(QStringLiteral("<\\s*/?\\s*(?:screen|transcript|think)"),
                                        text::Regex::CaseInsensitive);
    QString neutral = screen;
    // One UTF-16 unit replaces another, so the positions found in `screen` stay valid in
    // `neutral`. Each match begins at its "<", which is the only character changed.
    for (const auto& match : sectionTag.allMatches(screen))
        neutral[match.range.location] = QChar(0xFF1C);
    return neutral;
}

} // namespace quillon::TranscriptPolisher
