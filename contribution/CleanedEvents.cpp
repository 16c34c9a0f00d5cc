/*
 * Turns a session's event log into a filtered and marked copy and swaps that copy into the list of
 * upload parts. Deleted lines are found first, by comparing an earlier text with a later one, and
 * reduced to screenshot numbers or times in Removal records. cleanEvents then passes the log's
 * lines in order through cleanEventLine, which uses up the times in those shared records, so the
 * order of the lines decides which event a time marks. substituteCleanedFiles starts this for an
 * upload and adds the copy's path to the caller's temporary files.
 */
#include "contribution/CleanedEvents.h"

#include "core/Files.h"
#include "core/Json.h"
#include "core/Text.h"
#include "services/SessionFileReads.h"
#include "session/SessionWriter.h"

#include <QDir>
#include <QRegularExpression>

namespace quillon::Contribute {

namespace {

// A session's text files and event log stay far below these.
constexpr qint64 kTextLimitBytes = 16 * 1024 * 1024;
constexpr qint64 kEventsLimitBytes = 64 * 1024 * 1024;
// A correction record longer than this (in characters) is not trusted to mark anything.
constexpr qsizetype kLongestCorrection = 4000;

const QString kEventsPart = QStringLiteral("events.jsonl");

std::optional<QString> readText(const QString& sessionFolder, const QString& name,
                                qint64 limit = kTextLimitBytes)
{
    Result<QString> text =
        SessionFiles::readSessionPartText(QDir(sessionFolder).filePath(name), limit);
    if (!text)
        return std::nullopt;
    return std::move(*text);
}

// The references of `before` that `after` no longer holds, matched one for one.
void collectRemoved(const std::vector<ShotReference>& before, std::vector<ShotReference> after,
                    Removal& removal)
{
    for (const ShotReference& reference : before) {
        const auto kept = std::find(after.begin(), after.end(), reference);
        if (kept != after.end()) {
            // Taking the match out makes duplicates count: shot 3 twice in before and once in
            // after leaves one removal.
            after.erase(kept);
            continue;
        }
        if (reference.shot)
            removal.shots.insert(*reference.shot);
        else if (reference.time)
            removal.times.append(*reference.time);
    }
}

std::vector<ShotReference> shotReferences(const QString& text)
{
    std::vector<ShotReference> references;
    for (const QString& line : text.split(u'\n')) {
        const ShotReference reference = parseShotReference(line);
        if (reference.shot || reference.time)
            references.push_back(reference);
    }
    return references;
}

// Whether the removal concerns the event, taking the time it matched.
bool concerns(Removal& removal, const JsonObject& event)
{
    // A whole-number shot decides the matter alone; the event's time is then not looked at, even
    // when it would match.
    if (const JsonValue& shot = event.value(QStringLiteral("shot")); shot.isInteger())
        return removal.shots.contains(int(shot.toInteger()));
    const JsonValue& t = event.value(QStringLiteral("t"));
    if (!t.isNumber())
        return false;
    const qsizetype at = removal.times.indexOf(SessionWriter::timestamp(t.toDouble()));
    if (at < 0)
        return false;
    // One deleted line stands for one event. With 01:23 listed once, the first event with that
    // stamp takes it and a second one stays unmarked.
    removal.times.removeAt(at);
    return true;
}

} // namespace

// In "- Click (01:23, shots/0007.jpg)" the stamp matches " (01:23", cutting two characters leaves
// 01:23, and the path gives shot 7, so the result holds the shot alone. Without a path the time is
// returned, and without a stamp neither.
ShotReference parseShotReference(const QString& line)
{
    static const QRegularExpression stamp(
        QStringLiteral(" \\(\\d{2,}:\\d{2}(?=, |\\)|-\\d{2,}:\\d{2})"));
    static const QRegularExpression shotPath(QStringLiteral("/(\\d{1,4})\\.jpg"));
    const QRegularExpressionMatch match = stamp.match(line);
    if (!match.hasMatch())
        return {};
    const QString time = match.captured().mid(2);
    // Paths before the stamp are not searched, and of several after it the last one wins.
    const QString rest = line.mid(match.capturedEnd());
    QRegularExpressionMatch last;
    for (auto it = shotPath.globalMatch(rest); it.hasNext();)
        last = it.next();
    bool isNumber = false;
    const int shot = last.hasMatch() ? last.captured(1).toInt(&isNumber) : 0;
    if (isNumber)
        return {shot, std::nullopt};
    return {std::nullopt, time};
}

QStringList actionLines(const QString& text)
{
    QStringList lines;
    for (const QString& line : text.split(u'\n'))
        if (line.startsWith(QStringLiteral("> ")) || line.startsWith(QStringLiteral("- ")))
            lines.append(line);
    return lines;
}

// Whole lines are compared, not references, so an action line whose wording was changed counts as
// deleted too. If either text cannot be read, nothing is marked.
Removal cardRemovals(const QString& sessionFolder)
{
    Removal removal{QStringLiteral("card"), {}, {}};
    const std::optional<QString> original =
        readText(sessionFolder, QStringLiteral("session.orig.md"));
    const std::optional<QString> current = readText(sessionFolder, QStringLiteral("session.md"));
    if (!original || !current)
        return removal;
    QStringList remaining = actionLines(*current);
    for (const QString& line : actionLines(*original)) {
        if (remaining.removeOne(line))
            continue;
        const ShotReference reference = parseShotReference(line);
        if (reference.shot)
            removal.shots.insert(*reference.shot);
        else if (reference.time)
            removal.times.append(*reference.time);
    }
    return removal;
}

// Unlike cardRemovals, this compares only the references in the two texts, so rewording a line
// around its screenshot or time marks nothing.
Removal fieldRemovals(const QString& sessionFolder)
{
    Removal removal{QStringLiteral("field"), {}, {}};
    const std::optional<QString> text =
        readText(sessionFolder, QStringLiteral(".corrections.json"));
    if (!text)
        return removal;
    const Result<JsonValue> parsed = parseJson(text->toUtf8());
    if (!parsed || !parsed->isObject())
        return removal;
    const JsonObject& record = parsed->toObject();
    const std::optional<QString> before = record.value(QStringLiteral("before")).stringValue();
    const std::optional<QString> after = record.value(QStringLiteral("after")).stringValue();
    if (record.value(QStringLiteral("confirmed")) != JsonValue(true) || !before || !after)
        return removal;
    // A blank result is not read as the deletion of every reference.
    if (text::graphemeCount(*before) > kLongestCorrection ||
        text::graphemeCount(*after) > kLongestCorrection || after->trimmed().isEmpty())
        return removal;
    collectRemoved(shotReferences(*before), shotReferences(*after), removal);
    return removal;
}

// The first removal that concerns the event gives the mark and ends the loop, so a time held by
// both card and field is taken from card only, as cleanEvents lists it first.
std::optional<QByteArray> cleanEventLine(const QByteArray& line, std::vector<Removal>& removals)
{
    const Result<JsonValue> parsed = parseJson(line);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    const JsonObject& event = parsed->toObject();
    // Only an explicit false drops the event; one without "shown" stays.
    if (event.value(QStringLiteral("shown")) == JsonValue(false) ||
        event.value(QStringLiteral("kind")) == JsonValue("scroll"))
        return std::nullopt;
    for (Removal& removal : removals) {
        if (!concerns(removal, event))
            continue;
        if (!line.startsWith('{'))
            return line;
        // Spliced in as bytes instead of writing the parsed event again, which keeps the rest of
        // the line as read: {"t":5} becomes {"removed":"card","t":5}. The comma always has a key
        // after it, because concerns accepts only events with a shot or a t.
        return QByteArray("{\"removed\":") + writeJson(JsonValue(removal.kind)) + ',' + line.mid(1);
    }
    return line;
}

std::optional<QString> cleanEvents(const QString& sessionFolder, CorrectionMarks marks)
{
    const std::optional<QString> text = readText(sessionFolder, kEventsPart, kEventsLimitBytes);
    if (!text)
        return std::nullopt;
    std::vector<Removal> removals{cardRemovals(sessionFolder),
                                  marks == CorrectionMarks::on
                                      ? fieldRemovals(sessionFolder)
                                      : Removal{QStringLiteral("field"), {}, {}}};
    QByteArray cleaned;
    for (const QByteArray& line : text->toUtf8().split('\n')) {
        if (line.isEmpty())
            continue;
        if (const std::optional<QByteArray> kept = cleanEventLine(line, removals))
            cleaned += *kept + '\n';
    }
    const QString file = newTempFile(QStringLiteral("-events.jsonl"));
    if (!writeAtomically(file, cleaned, 0600))
        return std::nullopt;
    return file;
}

void substituteCleanedFiles(PartList& parts, const QString& sessionFolder, QStringList& tempFiles)
{
    const auto hasCorrections = std::any_of(parts.begin(), parts.end(), [](const UploadPart& part) {
        return part.name == QStringLiteral("corrections.json");
    });
    if (hasCorrections)
        return;
    const auto events = std::find_if(parts.begin(), parts.end(), [](const UploadPart& part) {
        return part.name == kEventsPart;
    });
    if (events == parts.end())
        return;
    const std::optional<QString> copy = cleanEvents(sessionFolder, CorrectionMarks::off);
    if (!copy)
        return;
    // The size is measured on the copy, since left-out lines and added marks change it.
    tempFiles.append(*copy);
    *events = {kEventsPart, *copy, QStringLiteral("application/x-ndjson"), fileBytes(*copy)};
}

} // namespace quillon::Contribute
