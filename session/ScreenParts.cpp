/*
 * Gathers the screen text for a polish request and records how it was filtered. Input events are
 * walked first and screenshot texts second, sharing one set of seen lines, so a line found in both
 * stays with the events and skips the filter. The filter judges the remaining screenshot lines
 * against the joined sentences, and the survivors follow the event lines under one character
 * budget. A separate step writes the outcome as JSON into the session folder.
 */
#include "session/ScreenParts.h"

#include "core/Files.h"
#include "core/Json.h"
#include "core/Text.h"

#include <QDir>
#include <QFile>

#include <cmath>

namespace quillon::TranscriptPolisher {

namespace {

// Both limits are inclusive and count graphemes, so an emoji built from several code points is one
// character and too short on its own.
constexpr qsizetype kShortestLine = 2;
constexpr qsizetype kLongestLine = 120;

bool isNewline(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

QString trimmedNewlines(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && isNewline(text[first]))
        ++first;
    while (last > first && isNewline(text[last - 1]))
        --last;
    return text.sliced(first, last - first);
}

double roundedToTenth(double value)
{
    return std::round(value * 10) / 10; // std::round rounds halves away from zero
}

JsonArray stringArray(const QStringList& lines)
{
    JsonArray array;
    array.reserve(std::size_t(lines.size()));
    for (const QString& line : lines)
        array.emplace_back(line);
    return array;
}

JsonArray keptArray(const ScreenFilter::Result& filter)
{
    JsonArray kept;
    for (const ScreenFilter::KeptLine& entry : filter.kept) {
        JsonArray terms;
        // The first character tells the kind of match: a near hit on "git" is written "~git", an
        // exact one "=git".
        for (const ScreenFilter::Hit& hit : entry.hits)
            terms.emplace_back(QString(hit.near ? u'~' : u'=') + hit.term);
        kept.emplace_back(JsonObject{{"line", entry.line}, {"terms", std::move(terms)}});
    }
    return kept;
}

} // namespace

void addDistinctLines(const std::optional<QString>& text, QStringList& lines, QSet<QString>& seen)
{
    if (!text)
        return;
    qsizetype start = 0;
    // The loop runs one step past the text so that its end closes the last line as a line break
    // would. CR and LF each end a piece, so a CR LF pair leaves an empty piece, which the length
    // test discards.
    for (qsizetype i = 0; i <= text->size(); ++i) {
        if (i < text->size() && !isNewline(text->at(i)))
            continue;
        const QString piece = text::trimSpacesAndTabs(QStringView(*text).sliced(start, i - start));
        start = i + 1;
        const qsizetype length = text::graphemeCount(piece);
        if (length < kShortestLine || length > kLongestLine || seen.contains(piece))
            continue;
        seen.insert(piece);
        lines.append(piece);
    }
}

QString joinWithinBudget(const QStringList& lines, int budget)
{
    QString joined;
    qsizetype count = 0;
    for (const QString& line : lines) {
        const qsizetype length = text::graphemeCount(line);
        // The line feed is charged only after its line is accepted, since a trailing one is
        // trimmed off at the end. With a budget of 10, two lines of 4 fit: 0 + 4, then 5 + 4 = 9.
        if (count + length > budget)
            break;
        joined += line + u'\n';
        count += length + 1;
    }
    return trimmedNewlines(joined);
}

ScreenParts screenParts(const std::vector<InputEvent>& events, const QStringList& ocrTexts,
                        const QStringList& sentences, int budget, double filterSeconds,
                        const FilterFunction& filter)
{
    ScreenParts parts;
    QSet<QString> seen;
    for (const InputEvent& event : events) {
        // Hover events leave the seen set alone, so a screenshot line that matches only a hovered
        // label still has to pass the filter.
        if (event.kind == InputEvent::Kind::hover)
            continue;
        addDistinctLines(event.window, parts.structLines, seen);
        addDistinctLines(elementLabel(event.element), parts.structLines, seen);
        addDistinctLines(event.selectedText, parts.structLines, seen);
    }
    for (const QString& ocrText : ocrTexts)
        addDistinctLines(ocrText, parts.ocrLines, seen);

    parts.filter = filter(parts.ocrLines, sentences.join(u'\n'), filterSeconds);
    parts.text = joinWithinBudget(parts.structLines + parts.filter.keptLines(), budget);
    parts.unfilteredChars =
        text::graphemeCount(joinWithinBudget(parts.structLines + parts.ocrLines, budget));
    return parts;
}

void writeFilterDump(const std::optional<ScreenParts>& parts, const QString& sessionFolder)
{
    if (parts && !parts->ocrLines.isEmpty()) {
        writeFilterJSON(sessionFolder, *parts);
        return;
    }
    QFile::remove(QDir(sessionFolder).filePath(QString::fromLatin1(kFilterDumpName)));
}

void writeFilterJSON(const QString& sessionFolder, const ScreenParts& parts)
{
    const ScreenFilter::Result& filter = parts.filter;
    // The kept_lines count comes from keptLines(), so after a filter that gave up it covers every
    // OCR line while the kept and dropped lists are empty.
    JsonObject dump{
        {"version", 1},
        {"struct_lines", std::int64_t(parts.structLines.size())},
        {"ocr_lines", std::int64_t(parts.ocrLines.size())},
        {"kept_lines", std::int64_t(filter.keptLines().size())},
        {"dropped_lines", std::int64_t(filter.dropped.size())},
        {"chars_sent", std::int64_t(text::graphemeCount(parts.text))},
        {"chars_unfiltered", std::int64_t(parts.unfilteredChars)},
        {"filter_ms", roundedToTenth(filter.ms)},
        {"kept", keptArray(filter)},
        {"dropped", stringArray(filter.dropped)},
    };
    if (filter.unfiltered)
        dump.insert("unfiltered", *filter.unfiltered);
    const QByteArray bytes = writeJson(dump, {.sortedKeys = true, .pretty = true});
    writeAtomically(QDir(sessionFolder).filePath(QString::fromLatin1(kFilterDumpName)), bytes);
}

} // namespace quillon::TranscriptPolisher
