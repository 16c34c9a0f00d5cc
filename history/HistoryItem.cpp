/*
 * Builds one history item from the files of a session folder. The session text is required;
 * metadata, transcript and events are optional, and their readers give none or empty facts when
 * they have nothing usable. The text supplies the speech, the transcript the raw wording, and the
 * events the points, app and choice of screenshots. Order matters in loading: speech is settled
 * before words are counted and before it stands in for missing raw text, and the end times of
 * segments and events are both gathered before the duration is set.
 */
#include "history/HistoryItem.h"

#include "core/Files.h"
#include "core/IsoDate.h"
#include "core/Json.h"
#include "history/SessionEvents.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"
#include "services/SessionText.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QSet>

#include <algorithm>

namespace quillon {

namespace {

struct Segment
{
    double end = 0;
    QString text;
};

struct EventFacts
{
    std::int64_t points = 0;
    double lastEnd = 0;
    QHash<QString, int> appCounts;
    // Tells "no event mentions a screenshot" from "screenshots are mentioned but none is shown";
    // loading treats the two differently.
    bool someEventHasShot = false;
    QSet<QString> shownShots;
};

// An unreadable file and malformed JSON both give none, so callers need a single fallback.
std::optional<JsonValue> readJson(const QString& dir, const QString& name)
{
    const Result<QByteArray> read = SessionFiles::readSessionFile(dir, name);
    if (!read)
        return std::nullopt;
    auto parsed = parseJson(*read);
    return parsed ? std::optional(std::move(*parsed)) : std::nullopt;
}

// An optional member: absent and null give `absent`; a value of another type gives `invalid`.
enum class Presence { absent, present, invalid };

Presence presence(const JsonObject& object, const QString& key, JsonValue::Type expected)
{
    const JsonValue* value = object.find(key);
    if (!value || value->isNull())
        return Presence::absent;
    // Either number type will do, so a whole number such as 3 passes where a Double is asked for.
    const bool numberWanted =
        expected == JsonValue::Type::Double || expected == JsonValue::Type::Integer;
    if (numberWanted ? value->isNumber() : value->type() == expected)
        return Presence::present;
    return Presence::invalid;
}

bool hasNumber(const JsonObject& object, const QString& key)
{
    return presence(object, key, JsonValue::Type::Double) == Presence::present;
}

// The start time of a ".meta.json" record; none when the file is missing or is no record.
std::optional<WallTime> metaStart(const QString& dir)
{
    const auto json = readJson(dir, SessionFiles::kMeta);
    if (!json || !json->isObject())
        return std::nullopt;
    const JsonObject& meta = json->toObject();
    // The sizes are not used here; they must be numbers for the file to count as a record. Without
    // them the item's date falls back to the folder's.
    if (!hasNumber(meta, QStringLiteral("videoWidth")) ||
        !hasNumber(meta, QStringLiteral("videoHeight")))
        return std::nullopt;
    return parseIsoDate(meta.value(QStringLiteral("startedAt")).toString(),
                        FractionalSeconds::refused);
}

// When the folder was made: its birth time where the file system keeps one, else the oldest
// modification time among the folder and its entries. Rewriting one file of the session moves
// neither, so the item keeps its id from one load to the next.
WallTime folderCreation(const QString& dir)
{
    const QFileInfo folder(dir);
    const QDateTime birth = folder.birthTime();
    if (birth.isValid())
        return WallTime(std::chrono::milliseconds(birth.toMSecsSinceEpoch()));
    QDateTime oldest = folder.lastModified();
    const auto entries = QDir(dir).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                 QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        const QDateTime modified = entry.lastModified();
        // Invalid times are passed over, and the first valid one replaces an invalid folder time.
        if (modified.isValid() && (!oldest.isValid() || modified < oldest))
            oldest = modified;
    }
    return WallTime(std::chrono::milliseconds(oldest.toMSecsSinceEpoch()));
}

std::optional<Segment> decodeSegment(const JsonValue& value)
{
    if (!value.isObject())
        return std::nullopt;
    const JsonObject& object = value.toObject();
    if (!hasNumber(object, QStringLiteral("start")) || !hasNumber(object, QStringLiteral("end")) ||
        !object.value(QStringLiteral("text")).isString())
        return std::nullopt;
    // The raw wording is preferred: "text" of "Hello." with "raw" of "um hello" yields "um hello".
    // An absent or null "raw" falls back to "text", but one of another type rejects the segment.
    const Presence raw = presence(object, QStringLiteral("raw"), JsonValue::Type::String);
    if (raw == Presence::invalid)
        return std::nullopt;
    return Segment{object.value(QStringLiteral("end")).toDouble(),
                   raw == Presence::present ? object.value(QStringLiteral("raw")).toString()
                                            : object.value(QStringLiteral("text")).toString()};
}

// The segments of "transcript.json"; none when the file is missing or does not decode.
std::optional<std::vector<Segment>> transcriptSegments(const QString& dir)
{
    const auto json = readJson(dir, SessionFiles::kTranscript);
    if (!json || !json->isObject())
        return std::nullopt;
    const JsonObject& transcript = json->toObject();
    if (!transcript.value(QStringLiteral("model")).isString() ||
        !transcript.value(QStringLiteral("segments")).isArray())
        return std::nullopt;
    std::vector<Segment> segments;
    for (const JsonValue& element : transcript.value(QStringLiteral("segments")).toArray()) {
        auto segment = decodeSegment(element);
        // One bad segment discards the whole transcript. Returning the part read so far could give
        // an empty list, which loading takes to mean that nothing was said.
        if (!segment)
            return std::nullopt;
        segments.push_back(std::move(*segment));
    }
    return segments;
}

EventFacts readEvents(const QString& dir)
{
    EventFacts facts;
    for (const InputEvent& event : readSessionEvents(dir)) {
        if (event.kind == InputEvent::Kind::point)
            ++facts.points;
        if (event.app && !event.app->isEmpty())
            ++facts.appCounts[*event.app];
        // An event without an end counts by its start: t = 4 alone gives 4, while t = 3 with an
        // end of 7 gives 7.
        facts.lastEnd = std::max(facts.lastEnd, event.endT.value_or(event.t));
        if (event.shot) {
            facts.someEventHasShot = true;
            // An event that does not say whether its shot is shown counts as not shown. The name
            // built here, such as "3.jpg", must match the file name exactly.
            if (event.shown.value_or(false))
                facts.shownShots.insert(QString::number(*event.shot) + QStringLiteral(".jpg"));
        }
    }
    return facts;
}

// The numbered screenshots ("1.jpg", "2.jpg", ...) by number, smallest first.
QStringList numberedShots(const QString& dir)
{
    // Sorting by number puts "2.jpg" before "10.jpg", which sorting by name would not. Equal
    // numbers, as in "01.jpg" and "1.jpg", are ordered by name.
    std::vector<std::pair<qint64, QString>> numbered;
    const QStringList names =
        QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        if (!name.endsWith(QStringLiteral(".jpg")))
            continue;
        const QStringView stem = QStringView(name).chopped(4);
        // The digit test is needed because toLongLong also accepts a sign, as in "-1"; `ok` rules
        // out numbers too large for 64 bits.
        const bool digitsOnly =
            !stem.isEmpty() &&
            std::all_of(stem.begin(), stem.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
        bool ok = false;
        const qint64 number = stem.toLongLong(&ok);
        if (digitsOnly && ok)
            numbered.emplace_back(number, name);
    }
    std::sort(numbered.begin(), numbered.end());
    QStringList shots;
    for (const auto& entry : numbered)
        shots.append(entry.second);
    return shots;
}

std::optional<QString> mostNamedApp(const QHash<QString, int>& counts)
{
    // Stays none when no event named an app.
    std::optional<QString> best;
    int bestCount = 0;
    for (auto it = counts.begin(); it != counts.end(); ++it) {
        // Ties go to the smaller name, so one folder always gives one answer.
        if (it.value() > bestCount || (it.value() == bestCount && best && it.key() < *best)) {
            best = it.key();
            bestCount = it.value();
        }
    }
    return best;
}

QString makeId(const QString& dir, WallTime date)
{
    // The fraction of a second is dropped: folder "a" at 1000.9 seconds becomes "a@1000". History
    // matches usage entries to items by this id, so changing its form would cut existing entries
    // off from their folders.
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
    return QFileInfo(dir).fileName() + u'@' + QString::number(seconds);
}

} // namespace

std::optional<HistoryItem> HistoryItem::load(const QString& dir)
{
    const QFileInfo folder(dir);
    // A link is refused even when it leads to a real session folder.
    if (folder.isSymLink() || !folder.isDir())
        return std::nullopt;
    const auto sessionText = SessionFiles::readSessionText(dir);
    if (!sessionText)
        return std::nullopt;

    HistoryItem item;
    item.dir = folder.absoluteFilePath();
    // The recorded start wins over the folder's time. The id is derived from this date, so the
    // choice also decides which usage entry belongs to the item.
    item.date = metaStart(dir).value_or(folderCreation(dir));
    const auto segments = transcriptSegments(dir);

    const SessionSpeech speech = sessionSpeech(*sessionText);
    item.speech = speech.text;
    item.actions = speech.actions;
    // A transcript that decoded but has no segments means no speech, whatever the session text
    // says. A missing or faulty transcript leaves the speech alone.
    if (segments && segments->empty())
        item.speech.clear();

    // The latest end among segments and events, whichever of the two runs longer.
    double lastMoment = 0;
    if (segments) {
        QStringList pieces;
        for (const Segment& segment : *segments) {
            pieces.append(segment.text);
            lastMoment = std::max(lastMoment, segment.end);
        }
        item.raw = joinParagraphs(pieces);
    }

    const EventFacts events = readEvents(dir);
    item.points = events.points;
    lastMoment = std::max(lastMoment, events.lastEnd);
    for (const QString& name : numberedShots(dir)) {
        // With no shot mentioned in the events, all numbered images are listed. Once one is
        // mentioned, just the shown ones are: if 1 is shown and 2 is not, "2.jpg" is left out.
        if (!events.someEventHasShot || events.shownShots.contains(name))
            item.shots.append(item.dir + u'/' + name);
    }
    item.app = mostNamedApp(events.appCounts);

    // Counted after the clearing above, so words from a cleared text are not included.
    const WordCount count = wordCount(item.speech);
    item.words = count.words;
    item.typingSeconds = count.typingSeconds;
    // After this, raw is empty only if the speech is empty too.
    if (item.raw.isEmpty())
        item.raw = item.speech;
    item.hasVideo = QFileInfo::exists(sessionVideo(dir));
    item.id = makeId(item.dir, item.date);
    // Half a second is added past the last known moment: 12 gives 12.5. With no timed moment the
    // duration stays 0, and the usage log may still supply one.
    item.duration = lastMoment > 0 ? lastMoment + 0.5 : 0;
    return item;
}

RecordingCounts recordingCounts(const QString& sessionFolder)
{
    const auto item = HistoryItem::load(sessionFolder);
    // Points come from a count of their own rather than the item's, so they do not depend on the
    // item loading; words are 0 when it does not.
    return {.points = shownPointCount(sessionFolder), .words = item ? item->words : 0};
}

} // namespace quillon
