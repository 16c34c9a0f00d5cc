/*
 * Turns what another application's window shows into a text report and writes it to a file. Each
 * of the two commands checks its arguments, has a report function build the whole text, and hands
 * that to one shared writer. Since the write alone decides between status 0 and 1, a report saying
 * "failed: …" or "not running" still ends with 0. Each report opens with the accessibility trust,
 * so a refused permission can be told from an empty window.
 */
#include "diagnostics/paste/ReadWindowCommand.h"

#include "accessibility/WindowWordReader.h"
#include "core/Files.h"
#include "diagnostics/support/CaseLines.h"
#include "platform/ApplicationIds.h"
#include "platform/Workspace.h"
#include "services/L.h"

#include <cstdio>

namespace quillon::diagnostics {

namespace {

QString flag(bool value)
{
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

qint64 firstRunningPid(VocabImport::App app)
{
    // The first identifier listed for the application is the one looked for. A result of 0 means
    // that no running application carries it.
    const QString id = VocabImport::bundleIdentifiers(app).value(0);
    for (const platform::RunningApplication& running :
         platform::workspace().runningApplications()) {
        if (running.bundleId == id)
            return running.pid;
    }
    return 0;
}

// The nodes a dump holds at most.
constexpr int kDumpNodeLimit = 4000;
// Octal: read and write for the owner, nothing for group and others.
constexpr unsigned kOwnerOnly = 0600;

int writeScreenText(const QString& path, const QString& text)
{
    if (writeOutputFile(path, text.toUtf8(), kOwnerOnly))
        return 0;
    std::fputs(qPrintable(L(QStringLiteral("imp.writeFailed"), {path}) + u'\n'), stderr);
    return 1;
}

} // namespace

Task<QString> readWindowReport(VocabImport::App app, WindowReading reading)
{
    QString text = QStringLiteral("trusted: ") + flag(AX::isProcessTrusted()) + u'\n';
    // Recognition goes straight to the screenshot and skips the accessibility tree. Absent hints
    // and a screenshot that gave no words both print as an empty list, so the report does not tell
    // them apart.
    if (reading == WindowReading::recognition) {
        const std::optional<WindowWordReader::Hints> hints = WindowWordReader::hints(app);
        std::optional<WindowWordReader::ScreenshotWords> words;
        if (hints)
            words = WindowWordReader::readScreenshot(firstRunningPid(app), *hints);
        co_return text + QStringLiteral("ocr: ") +
            quotedList(words ? words->lines : QStringList()) + u'\n';
    }
    const WindowWordReader::Outcome outcome = co_await WindowWordReader::read(app);
    if (const auto* failure = std::get_if<WindowWordReader::Failure>(&outcome))
        co_return text + QStringLiteral("failed: ") + WindowWordReader::failureName(*failure) +
            u'\n';
    // The failure case has returned by now. A further alternative added to the outcome would make
    // this std::get throw, so it needs its own branch above.
    const auto& words = std::get<WindowWordReader::Words>(outcome);
    co_return text + QStringLiteral("ok ocr=") + flag(words.ocr) + QStringLiteral(" scrolled=") +
        flag(words.scrolled) + u'\n' + words.lines.join(u'\n') + u'\n';
}

Task<int> runReadWindow(Arguments arguments)
{
    const std::optional<VocabImport::App> app = VocabImport::appFromRawValue(arguments.value(2));
    if (arguments.size() < 4 || !app)
        co_return 2;
    // A fifth argument other than exactly "ocr" is not refused; it reads the tree.
    const WindowReading reading =
        arguments.value(4) == u"ocr" ? WindowReading::recognition : WindowReading::tree;
    const QString text = co_await readWindowReport(*app, reading);
    co_return writeScreenText(arguments.value(3), text);
}

QString axDumpReport(const QString& applicationId)
{
    QString text = QStringLiteral("trusted: ") + flag(AX::isProcessTrusted()) + u'\n';
    const platform::ApplicationIdSet wanted({}, {applicationId});
    for (const platform::RunningApplication& running :
         platform::workspace().runningApplications()) {
        // The first match in the workspace's order ends the search, so a second instance with the
        // same id is not dumped.
        if (wanted.contains(running.bundleId))
            return text + WindowWordReader::describe(running.pid, kDumpNodeLimit);
    }
    return text + QStringLiteral("not running\n");
}

Task<int> runAxDump(Arguments arguments)
{
    if (arguments.size() < 4)
        co_return 2;
    co_return writeScreenText(arguments.value(3), axDumpReport(arguments.value(2)));
}

} // namespace quillon::diagnostics
