/*
 * Runs the post-processor again on a stored session and prints its progress, then its result or
 * its error. Events and meta record are both read before either is checked, and when both fail the
 * events' error is the one printed.
 */
#include "diagnostics/speech/ProcessCommand.h"

#include "core/Files.h"
#include "core/StandardOutput.h"
#include "services/SessionFiles.h"
#include "session/PostProcessorRun.h"

#include <QDir>

namespace quillon {

namespace {

const QString kReuse = QStringLiteral("--reuse");

} // namespace

Task<int> runProcess(diagnostics::Arguments arguments)
{
    // A relative folder is resolved against the current directory once, and every later step uses
    // the absolute path.
    const QString folder = QDir(arguments.value(2)).absolutePath();
    Result<std::vector<InputEvent>> events = InputEvent::readSessionEvents(folder);
    Result<SessionMeta> meta = SessionMeta::read(folder);
    if (!events || !meta) {
        printLine(QStringLiteral("读取失败: ") + (!events ? events.error() : meta.error()).message);
        co_return 1;
    }
    PostProcessor::RunInput input;
    input.sessionFolder = folder;
    input.events = std::move(*events);
    input.meta = *meta;
    // The flag counts at any position in the arguments. Without it the reuse field keeps its
    // default.
    if (arguments.list().contains(kReuse))
        input.reuse = TranscriptOutput::readFile(QDir(folder).filePath(SessionFiles::kTranscript));
    input.progress = [](const QString& text) { printLine(QStringLiteral("… ") + text); };
    Task<Result<QString>> processing = PostProcessor::run(std::move(input));
    const Result<QString> session = co_await std::move(processing);
    printLine(session ? *session : QStringLiteral("失败: ") + session.error().message);
    co_return 0;
}

} // namespace quillon
