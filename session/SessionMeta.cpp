/*
 * Turns the meta record of a session folder into JSON and back, and answers questions about the
 * folder by looking at its files. The read path loads the bytes under a size limit, parses them
 * and hands the value to fromJson, and a failure at any step becomes an Error. The probes have no
 * error channel: a file they cannot use gives none or false. The emptiness test builds on the
 * transcript reader and the event probe.
 */
#include "session/SessionMeta.h"

#include "core/Files.h"
#include "core/IsoDate.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"
#include "speech/TranscriptOutput.h"

#include <QDir>

namespace quillon {

namespace {

// The meta record is a few dozen bytes; anything far beyond is not one.
constexpr qint64 kMetaLimitBytes = 1 << 20;

std::optional<TranscriptOutput> readTranscript(const QString& sessionFolder)
{
    return TranscriptOutput::readFile(QDir(sessionFolder).filePath(SessionFiles::kTranscript));
}

} // namespace

JsonObject SessionMeta::toJson() const
{
    JsonObject object{{QStringLiteral("startedAt"), isoDate(startedAt)},
                      {QStringLiteral("videoWidth"), videoWidth},
                      {QStringLiteral("videoHeight"), videoHeight}};
    if (displayName)
        object.insert(QStringLiteral("displayName"), *displayName);
    return object;
}

std::optional<SessionMeta> SessionMeta::fromJson(const JsonValue& json)
{
    if (!json.isObject())
        return std::nullopt;
    const JsonObject& object = json.toObject();
    const JsonValue* started = object.find(QStringLiteral("startedAt"));
    const JsonValue* width = object.find(QStringLiteral("videoWidth"));
    const JsonValue* height = object.find(QStringLiteral("videoHeight"));
    // Width and height are only checked for presence here; exactInteger judges their type below.
    if (!started || !started->isString() || !width || !height)
        return std::nullopt;
    // A start time with fractional seconds is refused, which fits the whole seconds toJson writes,
    // and it voids the entire record.
    const std::optional<WallTime> at = parseIsoDate(started->toString(), FractionalSeconds::refused);
    const std::optional<std::int64_t> w = exactInteger(*width);
    const std::optional<std::int64_t> h = exactInteger(*height);
    if (!at || !w || !h)
        return std::nullopt;
    SessionMeta meta{*at, *w, *h, std::nullopt};
    // A false result drops the whole record, although the three required values were good.
    if (!readOptionalMember(object, QStringLiteral("displayName"), meta.displayName,
                            [](const JsonValue& value) { return value.stringValue(); }))
        return std::nullopt;
    return meta;
}

Result<SessionMeta> SessionMeta::read(const QString& sessionFolder)
{
    const QString path = QDir(sessionFolder).filePath(SessionFiles::kMeta);
    const Result<QByteArray> file = SessionFiles::readSessionPart(path, kMetaLimitBytes);
    // Callers can tell a missing file from every other failure, which all become Unreadable; the
    // message is passed on unchanged.
    if (!file)
        return Error{file.failedWith(ErrorKind::NotFound) ? ErrorKind::NotFound
                                                          : ErrorKind::Unreadable,
                     file.error().message};
    const Result<JsonValue> parsed = parseJson(*file);
    if (!parsed)
        return Error{ErrorKind::Malformed, path + QStringLiteral(": ") + parsed.error().message};
    std::optional<SessionMeta> meta = fromJson(*parsed);
    if (!meta)
        return Error{ErrorKind::Malformed, path + QStringLiteral(": not a session meta record")};
    return *meta;
}

namespace SessionProbes {

std::optional<QString> readRecordingID(const QString& sessionFolder)
{
    const Result<QByteArray> file = SessionFiles::readSessionPart(
        QDir(sessionFolder).filePath(SessionFiles::kRecordingId), kMetaLimitBytes);
    if (!file)
        return std::nullopt;
    // Decoding replaces invalid bytes, so encoding again gives different bytes: a lone 0xFF
    // becomes U+FFFD, which encodes as EF BF BD.
    QString text = QString::fromUtf8(*file);
    // Text that is not UTF-8 is no id.
    if (text.toUtf8() != *file)
        return std::nullopt;
    // A blank file gives an empty string, not none.
    return text.trimmed();
}

bool hasShownEvents(const QString& sessionFolder)
{
    const Result<QByteArray> file =
        SessionFiles::readSessionFile(sessionFolder, SessionFiles::kEvents);
    // A plain byte search without parsing, so one match anywhere answers for the whole file.
    return file && file->contains(R"("shown":true)");
}

bool isEmptySession(const QString& sessionFolder)
{
    // Segments or an error settle the answer without reading the events; with no transcript to go
    // by, the events alone decide.
    if (const std::optional<TranscriptOutput> transcript = readTranscript(sessionFolder)) {
        if (!transcript->segments.empty() || transcript->transcribeError)
            return false;
    }
    return !hasShownEvents(sessionFolder);
}

std::optional<QString> transcribeError(const QString& sessionFolder)
{
    const std::optional<TranscriptOutput> transcript = readTranscript(sessionFolder);
    // An error recorded beside segments is not reported, since there is speech to show.
    if (!transcript || !transcript->segments.empty())
        return std::nullopt;
    return transcript->transcribeError;
}

} // namespace SessionProbes

} // namespace quillon
