// The screen-filter check's replay of recorded sessions against a reference file, and the
// command itself.

#include "core/Files.h"
#include "core/Json.h"
#include "core/Text.h"
#include "diagnostics/screen/ScreenFilterCheck.h"
#include "diagnostics/support/CaseLines.h"
#include "services/SessionFiles.h"
#include "session/ScreenParts.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace quillon::diagnostics {

namespace {

// A file that cannot be read and one that is not valid JSON both give nullopt, so the caller
// handles them the same way, as having no reference.
std::optional<JsonValue> readJsonFile(const QString& path)
{
    const Result<QByteArray> read = readRegularFile(path, SessionFiles::kTextFileLimitBytes);
    if (!read)
        return std::nullopt;
    // Not const, so that the parsed tree can be moved into the result below instead of being
    // copied.
    Result<JsonValue> parsed = parseJson(*read);
    return parsed ? std::optional(std::move(*parsed)) : std::nullopt;
}

// A list of texts; anything else, or a list holding other values, is an empty list.
QStringList textList(const JsonObject& entry, const char* key)
{
    // A missing key joins the wrong-type case. An entry without "struct" is therefore replayed as
    // one that expects no structured lines, not skipped.
    const JsonValue* value = entry.find(QString::fromLatin1(key));
    if (!value || !value->isArray())
        return {};
    QStringList texts;
    for (const JsonValue& element : value->toArray()) {
        if (!element.isString())
            return {};
        texts.append(element.toString());
    }
    return texts;
}

std::optional<QString> text(const JsonObject& entry, const char* key)
{
    const JsonValue* value = entry.find(QString::fromLatin1(key));
    return value ? value->stringValue() : std::nullopt;
}

// The events of ".raw-events.json"; none when the file is missing or any event does not decode.
std::vector<InputEvent> recordedEvents(const QDir& folder)
{
    return InputEvent::readSessionEvents(folder.path()).valueOr({});
}

// The texts keep the order of the names. A skipped name or an unreadable file leaves no
// placeholder, so the result can be shorter than the list of names and its positions need not
// match.
QStringList shotTexts(const QDir& folder, const QStringList& names)
{
    QStringList texts;
    for (const QString& name : names) {
        // Names come from the reference file: only files inside the session folder are read.
        if (name.isEmpty() || name.contains(u'/') || name == QStringLiteral(".."))
            continue;
        const Result<QByteArray> read =
            readRegularFile(folder.filePath(name), SessionFiles::kTextFileLimitBytes);
        if (read)
            texts.append(QString::fromUtf8(*read));
    }
    return texts;
}

// Sums over the replayed sessions, except longestMs, which is a maximum. They feed the closing
// line only; no case passes or fails by them.
struct Totals
{
    qsizetype ocrLines = 0;
    qsizetype keptLines = 0;
    qsizetype unfilteredChars = 0;
    qsizetype sentChars = 0;
    double longestMs = 0;
};

// Rebuilds one session's screen parts from its recorded events and texts, then judges three stages
// in turn: the lines put together, the screenshot lines the filter kept, and the text sent. With
// separate cases, the first one that fails shows at which stage the result left the reference.
void replayEntry(const JsonObject& entry, ReferenceReplay& replay, Totals& totals)
{
    const QString id = text(entry, "id").value_or(QStringLiteral("?"));
    QString dir = text(entry, "dir").value_or(QString());
    // Qt does not expand a tilde in a path, so "~/a" is turned into the home path followed by "/a"
    // here.
    if (dir.startsWith(u'~'))
        dir.replace(0, 1, QDir::homePath());
    const QDir folder(dir);
    const QStringList sentences = textList(entry, "sentences");
    const TranscriptPolisher::ScreenParts parts = TranscriptPolisher::screenParts(
        recordedEvents(folder), shotTexts(folder, textList(entry, "ocrFiles")), sentences,
        TranscriptPolisher::kScreenBudget, INFINITY);

    const QStringList referenceStruct = textList(entry, "struct");
    const QStringList referenceOcr = textList(entry, "ocr");
    // Each list must match its own reference list, while the detail compares them joined,
    // structured lines first. With 3 structured lines, a difference in the first screenshot line
    // is found at the fourth position.
    replay.cases.push_back(
        {parts.structLines == referenceStruct && parts.ocrLines == referenceOcr,
         id + QStringLiteral(" 拼出来的行（结构化 ") + QString::number(parts.structLines.size()) +
             QStringLiteral("、截图文字 ") + QString::number(parts.ocrLines.size()) +
             QStringLiteral("）一样"),
         firstDifferingLine(parts.structLines + parts.ocrLines, referenceStruct + referenceOcr)});

    const QStringList kept = parts.filter.keptLines();
    replay.cases.push_back({kept == textList(entry, "kept"),
                            id + QStringLiteral(" 留下的截图文字 ") + QString::number(kept.size()) +
                                u'/' + QString::number(parts.ocrLines.size()) +
                                QStringLiteral(" 行一样"),
                            firstDifferingLine(kept, textList(entry, "kept"))});

    // Counts characters as a reader sees them; QString's own size would count an emoji outside the
    // basic plane as two.
    const qsizetype sentChars = text::graphemeCount(parts.text);
    // The text as it would be without the filter, joined under the same budget that screenParts
    // was given, so that the case below covers the joining as well as the filtering.
    const QString full = TranscriptPolisher::joinWithinBudget(parts.structLines + parts.ocrLines,
                                                              TranscriptPolisher::kScreenBudget);
    // text() gives nullopt for a missing key, and that equals no string, not even an empty one. An
    // entry must hold both "relevant" and "full" for this case to pass.
    replay.cases.push_back({parts.text == text(entry, "relevant") && full == text(entry, "full"),
                            id + QStringLiteral(" 发出去的文字一样（") +
                                QString::number(parts.unfilteredChars) + QStringLiteral(" → ") +
                                QString::number(sentChars) + QStringLiteral(" 字）"),
                            {}});

    totals.ocrLines += parts.ocrLines.size();
    totals.keptLines += kept.size();
    totals.unfilteredChars += parts.unfilteredChars;
    totals.sentChars += sentChars;
    totals.longestMs = std::max(totals.longestMs, parts.filter.ms);
}

} // namespace

// Having no usable reference is not a failure: the result then has no cases, and only its closing
// line tells that nothing was replayed.
ReferenceReplay replayReference(const QString& path)
{
    ReferenceReplay replay;
    const auto json = readJsonFile(path);
    // One element that is not an object turns the whole file away, so replayEntry gets objects
    // only. all_of is true for no elements, so an empty array counts as a reference with 0
    // sessions.
    const bool arrayOfObjects =
        json && json->isArray() &&
        std::all_of(json->toArray().begin(), json->toArray().end(),
                    [](const JsonValue& entry) { return entry.isObject(); });
    if (!arrayOfObjects) {
        replay.closingLine =
            QStringLiteral("（没有参考结果 ") + path +
            QStringLiteral("：先跑 node eval/screen-filter-ref.mjs，只跑了内置的例子）");
        return replay;
    }
    Totals totals;
    for (const JsonValue& entry : json->toArray())
        replayEntry(entry.toObject(), replay, totals);
    replay.closingLine = QStringLiteral("参考结果 ") + QString::number(json->toArray().size()) +
                         QStringLiteral(" 条录音：截图文字 ") + QString::number(totals.ocrLines) +
                         QStringLiteral(" 行留下 ") + QString::number(totals.keptLines) +
                         QStringLiteral(" 行，屏幕文字 ") +
                         QString::number(totals.unfilteredChars) + QStringLiteral(" → ") +
                         QString::number(totals.sentChars) + QStringLiteral(" 字；筛一条最长 ") +
                         QString::number(totals.longestMs, 'f', 1) + QStringLiteral(" 毫秒");
    return replay;
}

int runScreenFilterCheck(const std::optional<QString>& referencePath)
{
    int cases = 0;
    int failures = 0;
    // Counts and prints in one place, so that the built-in and the replayed cases share the two
    // totals that decide the summary and the exit status.
    const auto report = [&](const ScreenCaseOutcome& outcome) {
        ++cases;
        if (!outcome.passed())
            ++failures;
        printLine(screenCaseLine(outcome));
    };
    for (const ScreenCaseOutcome& outcome : screenFilterCases())
        report(outcome);
    // The default path is relative, so without an argument the reference is found only when the
    // command is started from the folder that holds "eval".
    const ReferenceReplay replay =
        replayReference(referencePath.value_or(QString::fromLatin1(kDefaultReferencePath)));
    for (const ScreenCaseOutcome& outcome : replay.cases)
        report(outcome);
    printLine(replay.closingLine);
    printLine(screenSummaryLine(cases, failures));
    return failures == 0 ? 0 : 1;
}

} // namespace quillon::diagnostics
