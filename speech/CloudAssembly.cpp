/*
 * Builds timed speech segments from a cloud recogniser's output. A reply's word list or a run of
 * tokens is first brought to CloudWord form; ingestWords then gathers the words in a Building, and
 * flushSegment closes it at a sentence stop, a pause or the end of the input. Closing drops
 * filler, applies the Chinese script choice, maps the times to the recording and appends to
 * m_segments. Positions of unsure characters count graphemes and are shifted as texts are joined,
 * split and trimmed.
 */
#include "speech/CloudAssembly.h"

#include "core/Text.h"
#include "services/L.h"
#include "speech/ChineseScript.h"
#include "speech/DebugLine.h"
#include "speech/SpeechText.h"

#include <algorithm>
#include <map>
#include <set>

namespace quillon {

namespace {

constexpr double kUnsureConfidence = 0.8;
constexpr double kLongWordSeconds = 2.0;
constexpr double kSecondsPerLetter = 0.3;
constexpr double kShortestWordSeconds = 0.4;
constexpr double kPauseBreakSeconds = 1.0;
constexpr double kAnchorTolerance = 0.000001;
constexpr int kDebugTokenCharacters = 300;

// The plain full stop is not listed because ingestWords applies an extra length test to it.
const std::set<QString>& sentenceStops()
{
    static const std::set<QString> stops{"。", "！", "？", "!", "?"};
    return stops;
}

const std::set<QString>& hesitationWords()
{
    static const std::set<QString> words{"um", "uh", "er", "erm", "hmm", "mm", "ah"};
    return words;
}

QString firstCharacter(const QString& text)
{
    const auto parts = text::graphemes(text);
    return parts.empty() ? QString() : parts.front().toString();
}

QString lastCharacter(const QString& text)
{
    const auto parts = text::graphemes(text);
    return parts.empty() ? QString() : parts.back().toString();
}

bool isCJKCharacter(const QString& character)
{
    const auto scalars = character.toUcs4();
    return !scalars.empty() && text::isKanaHanOrHangul(scalars.front());
}

// Every character of the token that is not white space, at its position plus the offset.
void markUnsure(CloudWord& word, int offset, bool unsure, const QString& tokenText)
{
    if (!unsure)
        return;
    const auto characters = text::graphemes(tokenText);
    // White space is not marked but still takes up a position: " ab" at offset 0 gives 1 and 2.
    for (std::size_t i = 0; i < characters.size(); ++i) {
        if (!characters[i].trimmed().isEmpty())
            word.unsure.push_back(int(i) + offset);
    }
}

std::optional<double> secondsOf(const JsonValue& milliseconds)
{
    if (!milliseconds.isNumber())
        return std::nullopt;
    return milliseconds.toDouble() / 1000;
}

std::optional<double> numberOf(const JsonValue& value)
{
    return value.isNumber() ? std::optional<double>(value.toDouble()) : std::nullopt;
}

} // namespace

// The last anchor at or before the time is used, so anchors must be in ascending stream order.
// With anchors 0 to 0 and 10 to 15, stream time 12 becomes 17. A time before the first anchor is
// shifted by that first one.
double StreamTimeline::toRecording(double streamTime) const
{
    if (anchors.empty())
        return streamTime + firstAudioT.value_or(0);
    const Anchor* chosen = &anchors.front();
    for (const Anchor& anchor : anchors) {
        if (anchor.stream <= streamTime + kAnchorTolerance)
            chosen = &anchor;
    }
    return streamTime - chosen->stream + chosen->recording;
}

CloudWord CloudWord::fromJson(const JsonObject& object)
{
    CloudWord word;
    word.text = object.value("text").toString();
    // An entry without a type counts as a word, while times that are not numbers stay unset rather
    // than becoming 0.
    word.type = object.value("type").toString(QStringLiteral("word"));
    word.start = numberOf(object.value("start"));
    word.end = numberOf(object.value("end"));
    return word;
}

// Joins partial tokens into words: " hel" and "lo" become one word, while "你" and "好" stay two.
// Counts are added to the given totals, and language stays as it was if no token names one.
std::vector<CloudWord> sonioxWords(const JsonArray& tokens, ConfidenceCounts& counts,
                                   std::optional<QString>& language)
{
    std::vector<CloudWord> words;
    std::map<QString, int> tally;
    for (const JsonValue& token : tokens) {
        const QString text = token["text"].toString();
        if (token["language"].isString())
            ++tally[token["language"].toString()];
        const bool hasConfidence = token["confidence"].isNumber();
        const bool unsure = hasConfidence && token["confidence"].toDouble() < kUnsureConfidence;
        const auto start = secondsOf(token["start_ms"]);
        const auto end = secondsOf(token["end_ms"]);
        const QString trimmed = text::trimSpacesAndTabs(text);
        if (!trimmed.isEmpty()) {
            ++counts.tokens;
            if (hasConfidence)
                ++counts.withConfidence;
            if (unsure)
                counts.unsureChars += int(lettersAndDigits(text).toUcs4().size());
        }
        // Blank text is attached to the word before it so that spacing survives; at the start
        // there is no such word and it is dropped.
        if (trimmed.isEmpty()) {
            if (!words.empty())
                words.back().text += text;
            continue;
        }
        if (lettersAndDigits(text).isEmpty() && !words.empty()) {
            words.back().text += text; // punctuation joins the word before it
            continue;
        }
        const bool startsWord =
            words.empty() || text.startsWith(u' ') || isCJKCharacter(firstCharacter(trimmed)) ||
            isCJKCharacter(lastCharacter(text::trimSpacesAndTabs(words.back().text)));
        if (startsWord) {
            words.push_back({.text = text, .type = "word", .start = start, .end = end});
            markUnsure(words.back(), 0, unsure, text);
        } else {
            CloudWord& previous = words.back();
            // The offset must be taken before the text is appended: an unsure "lo" after " hel"
            // marks positions 4 and 5.
            const int offset = int(text::graphemeCount(previous.text));
            previous.text += text;
            if (end)
                previous.end = end;
            markUnsure(previous, offset, unsure, text);
        }
    }
    if (!tally.empty()) {
        // On a tie the code that sorts first wins, since max_element returns the first of equal
        // maxima and the map is in key order.
        language = std::max_element(tally.begin(), tally.end(), [](const auto& a, const auto& b) {
                       return a.second < b.second;
                   })->first;
    }
    return words;
}

CloudAssembly::CloudAssembly(StreamTimeline timeline)
    : m_timeline(std::move(timeline))
{
}

void CloudAssembly::ingestReply(const JsonObject& reply)
{
    const JsonValue& language = reply.value("language_code");
    const JsonValue& list = reply.value("words");
    std::vector<CloudWord> words;
    // One item that is not an object discards all words of the reply, not just that item; the
    // language is still passed on.
    bool wellFormed = list.isArray();
    for (const JsonValue& item : list.toArray()) {
        wellFormed = wellFormed && item.isObject();
        if (item.isObject())
            words.push_back(CloudWord::fromJson(item.toObject()));
    }
    const auto code = language.isString() ? language.stringValue() : std::nullopt;
    ingestWords(wellFormed ? words : std::vector<CloudWord>{}, code);
}

void CloudAssembly::assembleSonioxFinal(const JsonArray& tokens)
{
    std::optional<QString> language;
    const std::vector<CloudWord> words = sonioxWords(tokens, m_counts, language);
    if (debugLinesEnabled()) {
        QString allText;
        for (const JsonValue& token : tokens)
            allText += token["text"].toString();
        debugLine(QStringLiteral("[cloud] soniox final: ") + allText.left(kDebugTokenCharacters) +
                  QStringLiteral(" anchors: ") + QString::number(m_timeline.anchors.size()));
    }
    ingestWords(words, language);
}

void CloudAssembly::ingestWords(const std::vector<CloudWord>& words,
                                const std::optional<QString>& language)
{
    if (language && !language->isEmpty())
        m_language = language;
    Building building;
    for (const CloudWord& word : words) {
        const bool isWord = word.type == u"word";
        QString text = word.text;
        int shift = 0;
        std::optional<double> start = word.start;
        const QString first = firstCharacter(text);
        // A stop at the front of a word, as in "。你好", belongs to the sentence before. It is added
        // there and that segment is closed; shift then corrects the unsure positions for the
        // removed character.
        if (isWord && text::graphemeCount(text) >= 2 && sentenceStops().contains(first)) {
            building.text += first;
            flushSegment(building);
            text = text.mid(first.size());
            shift = 1;
        }
        // A word lasting over 2 seconds gets a later start: "hello" from 5 to 10 has 5 letters, so
        // 1.5 seconds are allowed and it starts at 8.5. The outer max keeps the start from moving
        // earlier.
        if (isWord && start && word.end && *word.end - *start > kLongWordSeconds) {
            const double letters = double(lettersAndDigits(text).toUcs4().size());
            start = std::max(
                *start, *word.end - std::max(kSecondsPerLetter * letters, kShortestWordSeconds));
        }
        // Tested with the adjusted start and before the text is added, so the word after the pause
        // opens the next segment.
        if (isWord && start && building.start && *start - building.previousEnd > kPauseBreakSeconds)
            flushSegment(building);
        const int offset = int(text::graphemeCount(building.text));
        building.text += text;
        for (const int position : word.unsure) {
            // A negative result is the stop that was split off above, and its mark is dropped.
            if (position - shift >= 0)
                building.unsure.push_back(position - shift + offset);
        }
        if (isWord) {
            if (!building.start && start)
                building.start = start;
            if (word.end) {
                building.previousEnd = *word.end;
                building.lastEnd = *word.end;
            }
        }
        const QString last = lastCharacter(text::trimSpacesAndTabs(text));
        // A text that is just "." does not close the segment, while "done." does.
        if (sentenceStops().contains(last) || (last == u"." && text::graphemeCount(text) >= 2))
            flushSegment(building);
    }
    flushSegment(building);
}

void CloudAssembly::flushSegment(Building& building)
{
    const QString trimmed = building.text.trimmed();
    const QString key = lettersAndDigits(text::rootLower(trimmed));
    const auto scalars = key.toUcs4();
    const bool onlyHesitation = std::all_of(scalars.begin(), scalars.end(), [](char32_t c) {
        return hesitationCharacters().contains(c);
    });
    // A segment without letters or digits, made up of hesitation, or without a start time is
    // dropped; the text is cleared below in either case.
    if (!key.isEmpty() && !onlyHesitation && !hesitationWords().contains(key) && building.start) {
        // Japanese shares Han characters with Chinese, so the conversion could alter its kanji.
        const bool keepsScript =
            m_language.value_or(QString()).startsWith(u"ja") || containsKana(trimmed);
        const QString text =
            keepsScript ? trimmed : applyChineseScript(trimmed, currentUILanguage());
        const auto characters = text::graphemes(building.text);
        // Unsure positions refer to the untrimmed text: in " hello" the marks 1 to 5 become 0 to
        // 4.
        int leading = 0;
        while (leading < int(characters.size()) && characters[leading].trimmed().isEmpty())
            ++leading;
        const int length = int(text::graphemeCount(trimmed));
        std::vector<int> unsure;
        for (const int position : building.unsure) {
            if (position - leading >= 0 && position - leading < length)
                unsure.push_back(position - leading);
        }
        // A flush does not reset lastEnd, so it can belong to an earlier segment when no word here
        // had an end; the max keeps the end from falling before the start.
        SpeechSegment segment{
            .start = m_timeline.toRecording(*building.start),
            .end = m_timeline.toRecording(std::max(building.lastEnd, *building.start)),
            .text = text};
        // If the conversion changed the number of characters, the marks would point at the wrong
        // ones, so they are left off and the text stays.
        if (!unsure.empty() && text::graphemeCount(text) == length)
            segment.unsure = unsure;
        m_segments.push_back(segment);
    }
    building.text.clear();
    building.start.reset();
    building.unsure.clear();
}

} // namespace quillon
