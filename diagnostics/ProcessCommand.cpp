/*
 * Runs the post-processor over a session folder on disk: the raw events and the session's meta are
 * read back, put into one run input, and the text the run returns is printed. Both reads come
 * first, and a failure of either ends the command with status 1 before any processing starts.
 * Progress lines share standard output with the result.
 */
#include "diagnostics/ProcessCommand.h"

#include "core/Files.h"
#include "core/StandardOutput.h"
#include "services/SessionFiles.h"
#include "session/PostProcessorRun.h"

#include <QDir>

namespace quillon {

namespace {

const QString kReuse = QStringLiteral("--reuse");

// A file the reader refuses gives Unreadable with the reader's message. Text that does not parse,
// a top level that is not a list, and a list with an event that does not decode give Malformed
// with the path.
Result<std::vector<InputEvent>> readRawEvents(const QString& folder)
{
    const QString path = QDir(folder).filePath(SessionFiles::kRawEvents);
    const Result<QByteArray> file = readRegularFile(path, SessionFiles::kTextFileLimitBytes);
    if (!file)
        return Error{ErrorKind::Unreadable, file.error().message};
    const Result<JsonValue> parsed = parseJson(*file);
    if (!parsed || !parsed->isArray())
        return Error{ErrorKind::Malformed, path + QStringLiteral(": not a list of events")};
    std::optional<std::vector<InputEvent>> events = InputEvent::listFromJson(*parsed);
    if (!events)
        return Error{ErrorKind::Malformed, path + QStringLiteral(": an event does not decode")};
    return std::move(*events);
}

} // namespace

Task<int> runProcess(diagnostics::Arguments arguments)
{
    const QString folder = QDir(arguments.value(2)).absolutePath();
    Result<std::vector<InputEvent>> events = readRawEvents(folder);
    Result<SessionMeta> meta = SessionMeta::read(folder);
    // When both reads fail only the events' error is printed.
    if (!events || !meta) {
        printLine(QStringLiteral("读取失败: ") + (!events ? events.error() : meta.error()).message);
        co_return 1;
    }
    PostProcessor::RunInput input;
    input.sessionFolder = folder;
    input.events = std::move(*events);
    input.meta = *meta;
    if (arguments.list().contains(kReuse))
        input.reuse = TranscriptOutput::readFile(QDir(folder).filePath(SessionFiles::kTranscript));
    input.progress = [](const QString& text) { printLine(QStringLiteral("… ") + text); };
    try {
        // Awaited inside the try, so that an exception thrown by the run reaches the handler
        // below.
        Task<QString> processing = PostProcessor::run(std::move(input));
        printLine(co_await std::move(processing));
    } catch (const std::exception& failure) {
        printLine(QStringLiteral("失败: ") + QString::fromUtf8(failure.what()));
    }
    co_return 0;
}

} // namespace quillon
