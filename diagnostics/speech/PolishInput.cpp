/*
 * Rebuilds from a stored session folder what the polish would be given, and prints it as JSON.
 * readPolishSession loads the transcript first and gives up without it; the events and shot texts
 * then feed the screen parts and may be missing. polishInput only lays the loaded session out as
 * an object, so other commands can use the loading without the printing.
 */
#include "diagnostics/speech/PolishInput.h"

#include "core/Files.h"
#include "core/Json.h"
#include "diagnostics/support/CaseLines.h"
#include "pointing/InputEvent.h"
#include "services/SessionFiles.h"

#include <QDir>
#include <QStringDecoder>

#include <cstdio>

namespace quillon::diagnostics {

namespace {

const QString kUnreadableTranscript = QStringLiteral("读不到 transcript.json");

std::optional<QByteArray> readBytes(const QString& path)
{
    Result<QByteArray> read = readRegularFile(path, SessionFiles::kTextFileLimitBytes);
    if (!read) {
        // These two errors are printed because the caller sees no more than an empty result.
        // Others, such as a file that is not there, stay silent.
        if (read.failedWith(ErrorKind::Unsupported) || read.failedWith(ErrorKind::TooLarge))
            printLine(read.error().message);
        return std::nullopt;
    }
    return std::move(*read);
}

std::optional<TranscriptOutput> readTranscript(const QDir& folder)
{
    const auto bytes = readBytes(folder.filePath(QStringLiteral("transcript.json")));
    if (!bytes)
        return std::nullopt;
    const auto parsed = parseJson(*bytes);
    if (!parsed)
        return std::nullopt;
    return TranscriptOutput::fromJson(*parsed);
}

// All of the recording's events, or none when any of them does not decode.
std::vector<InputEvent> readEvents(const QDir& folder)
{
    return InputEvent::readSessionEvents(folder.path()).valueOr({});
}

// The recognised text of every shot, by file name in plain string order (10.txt before 2.txt).
QStringList readShotTexts(const QDir& folder)
{
    // Hidden files are listed and symbolic links are not. The suffix test below is case-sensitive,
    // so "1.TXT" is passed over.
    QStringList names = folder.entryList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    names.sort();
    QStringList texts;
    for (const QString& name : names) {
        if (!name.endsWith(QStringLiteral(".txt")))
            continue;
        const auto bytes = readBytes(folder.filePath(name));
        if (!bytes)
            continue;
        // Stateless makes a sequence cut off at the end of the file an error instead of a
        // remainder kept for a next call. The result has to be a QString: decode() works lazily,
        // and with auto hasError() would be asked before anything was decoded.
        QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        QString text = decoder.decode(*bytes);
        if (!decoder.hasError())
            texts.append(std::move(text));
    }
    return texts;
}

// An absent value becomes a default JsonValue, so its key stays in the object.
JsonValue optionalString(const std::optional<QString>& value)
{
    return value ? JsonValue(*value) : JsonValue();
}

} // namespace

std::optional<PolishSession> readPolishSession(const QString& folder)
{
    const QDir dir(folder);
    auto transcript = readTranscript(dir);
    if (!transcript)
        return std::nullopt;
    PolishSession session;
    session.transcript = std::move(*transcript);
    // The sentences have to be complete before screenParts runs below, since it takes them as
    // input.
    for (const SpeechSegment& segment : session.transcript.segments)
        session.sentences.append(segment.raw.value_or(segment.text));
    session.parts = TranscriptPolisher::screenParts(
        readEvents(dir), readShotTexts(dir), session.sentences, TranscriptPolisher::kScreenBudget,
        TranscriptPolisher::kScreenFilterSeconds);
    return session;
}

JsonObject polishInput(const PolishSession& session)
{
    const TranscriptOutput& transcript = session.transcript;
    const TranscriptPolisher::ScreenParts& parts = session.parts;
    JsonArray segments;
    for (const SpeechSegment& segment : transcript.segments) {
        // Without a raw text both members carry the same string, so a reader can compare "raw" and
        // "text" in every segment.
        segments.emplace_back(JsonObject{{"start", segment.start},
                                         {"end", segment.end},
                                         {"raw", segment.raw.value_or(segment.text)},
                                         {"text", segment.text}});
    }
    // "screen" is the text screenParts settled on; "screenFull" joins the structure lines and then
    // the recognised lines under the same budget, so the two differ by what was selected and not
    // by the room they had.
    return {
        {"language", optionalString(transcript.language)},
        {"model", transcript.model},
        {"polishModel", optionalString(transcript.polishModel)},
        {"screen", parts.text},
        {"screenFull", TranscriptPolisher::joinWithinBudget(parts.structLines + parts.ocrLines,
                                                            TranscriptPolisher::kScreenBudget)},
        {"segments", std::move(segments)},
    };
}

int runPolishInput(const QString& folder)
{
    const auto session = readPolishSession(folder);
    if (!session) {
        printLine(kUnreadableTranscript);
        return 1;
    }
    // Sorted keys keep the output's member order independent of how the object was put together,
    // so two runs can be compared as text.
    const QByteArray bytes = writeJson(polishInput(*session), {.sortedKeys = true});
    std::fwrite(bytes.constData(), 1, std::size_t(bytes.size()), stdout);
    return 0;
}

} // namespace quillon::diagnostics
