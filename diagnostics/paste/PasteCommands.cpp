/*
 * Puts a saved session's text on the general pasteboard through the shared PasteController, then
 * keeps a coroutine running while the contents are needed. Both commands start with
 * putOnPasteboard and end with status 1 when it yields nothing, which happens when the session
 * cannot be read. After that runCopy polls the pasteboard, while runPasteTest waits, asks about
 * the screen lock and pastes.
 */
#include "diagnostics/paste/PasteCommands.h"

#include "accessibility/PasteKeystroke.h"
#include "core/Clock.h"
#include "core/Files.h"
#include "core/SharedResult.h"
#include "paste/ClipContents.h"
#include "paste/PasteController.h"
#include "platform/SessionEvents.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"

#include <QDir>

namespace quillon::diagnostics {

namespace {

constexpr Seconds kCopyTick{0.5};
constexpr double kLongestCopySeconds = 7200;
constexpr double kDefaultPasteDelay = 3.0;
constexpr Seconds kAfterPaste{30};

} // namespace

std::optional<QString> readSessionText(const QString& folder, const LineSink& print)
{
    const QString path = QDir(folder).filePath(SessionFiles::kSession);
    const Result<QByteArray> bytes = SessionFiles::readSessionFile(folder, SessionFiles::kSession);
    if (!bytes) {
        // A missing file gets just the line with its path; other failures print their own message
        // before it.
        if (!bytes.failedWith(ErrorKind::NotFound))
            print(bytes.error().message);
        print(QStringLiteral("读不到 ") + path);
        return std::nullopt;
    }
    return QString::fromUtf8(*bytes);
}

namespace {

QString typeList(const QStringList& types)
{
    QStringList quoted;
    for (const QString& type : types)
        quoted << u'"' + type + u'"';
    return u'[' + quoted.join(QStringLiteral(", ")) + u']';
}

// The result on the general pasteboard through the shared controller, as after a dictation.
Task<std::optional<std::shared_ptr<PasteController>>> putOnPasteboard(const QString& folder,
                                                                      const LineSink& print)
{
    const std::optional<QString> text = readSessionText(folder, print);
    if (!text)
        co_return std::nullopt;
    const Clipboard::Contents contents = Clipboard::contents(*text, QDir(folder).absolutePath());
    const auto controller = PasteController::shared();
    controller->set(contents);
    co_return controller;
}

// Whether the desktop says the screen is locked; it answers within its own limit.
Task<bool> screenLocked()
{
    // The callback holds its own reference, so the result stays alive however late the answer
    // comes.
    auto answer = std::make_shared<SharedResult<bool>>();
    platform::sessionEvents().readScreenLocked([answer](bool locked) { answer->succeed(locked); });
    co_return co_await answer->wait();
}

} // namespace

Task<int> runCopy(const QString& sessionFolder, std::optional<double> pressAfter, LineSink print)
{
    const auto controller = co_await putOnPasteboard(sessionFolder, print);
    if (!controller)
        co_return 1;
    print(QStringLiteral("已复制：") + typeList((*controller)->pasteboard().types()));
    // Posted, not awaited, so the polling below starts at once and the keystroke fires while the
    // loop is suspended.
    if (pressAfter)
        mainExecutor().postAfter(Seconds(*pressAfter), [] { AX::sendPasteKeystroke(); });
    const double start = currentClock().uptime();
    for (;;) {
        co_await after(kCopyTick);
        const bool letGo = (*controller)->mode().kind == PasteController::Mode::Kind::none;
        // A count different from the controller's means that something else has written to the
        // pasteboard since.
        const bool replaced =
            (*controller)->pasteboard().changeCount() != (*controller)->changeCount();
        if (letGo || replaced || currentClock().uptime() - start > kLongestCopySeconds)
            co_return 0;
    }
}

Task<int> runPasteTest(const QString& sessionFolder, std::optional<double> delay, LineSink print)
{
    const auto controller = co_await putOnPasteboard(sessionFolder, print);
    if (!controller)
        co_return 1;
    co_await after(Seconds(delay.value_or(kDefaultPasteDelay)));
    // Asked after the delay, not before it, because the screen may lock while the command waits.
    if (co_await screenLocked()) {
        print(QStringLiteral("屏幕锁着，不粘贴"));
        co_return 2;
    }
    (*controller)
        ->autoPaste(PasteController::Blindness::normal, std::nullopt, std::nullopt, nullptr, {});
    // The paste is not awaited, so returning at once could end the command while the front
    // application is still reading the pasteboard.
    co_await after(kAfterPaste);
    co_return 0;
}

} // namespace quillon::diagnostics
