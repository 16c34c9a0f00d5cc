/*
 * Prints what a paste of a session's result would deliver, first as plain text and then as a real
 * payload. Both entry points read the session text first and return 1 when there is none. The
 * plain preview turns the text into groups, the groups into paste targets, and prints them. The
 * payload preview lets a PasteController fill a private board, copies the worthwhile types from
 * there to the general pasteboard, and reports on them. It then stays alive for as long as the
 * change count noted after that write is still the current one.
 */
#include "diagnostics/paste/PastePreviews.h"

#include "core/Clock.h"
#include "core/Text.h"
#include "diagnostics/paste/PasteCommands.h"
#include "diagnostics/pointing/PointingReplay.h"
#include "paste/ClipContents.h"
#include "paste/ClipLines.h"
#include "paste/ClipText.h"
#include "paste/PasteController.h"
#include "platform/Workspace.h"

#include <QFileInfo>
#include <QUuid>

namespace quillon::diagnostics {

namespace {

namespace Type = platform::PasteboardType;

// Counted in graphemes, after each line break has already grown into the three characters " ⏎ ".
constexpr qsizetype kStepTextShown = 80;
// The change count is polled at this pace, so the end of the hold can lag a clipboard change by
// about half a second.
constexpr Seconds kHoldTick{0.5};
constexpr double kLongestHoldSeconds = 7200;
const QString kDryRun = QStringLiteral("--dry-run");

// Keeps only the last path component of each entry; an empty list gives an empty string.
QString fileNames(const QStringList& files, const QString& separator)
{
    QStringList names;
    for (const QString& file : files)
        names << QFileInfo(file).fileName();
    return names.join(separator);
}

// Number 2 with the files /a/x.png and /b/y.png gives "   2. 文件： x.png y.png". The number is
// printed as passed, so the caller does the counting from 1.
QString stepLine(int number, const PasteStep& step)
{
    QString label;
    QString content;
    switch (step.kind) {
    case PasteStep::Kind::text: {
        label = QStringLiteral(". 文字：");
        // replace() works in place, hence the copy of the const step's text. Marking the breaks
        // keeps each step on one line of the report.
        const QString flat = QString(step.text).replace(u'\n', QStringLiteral(" ⏎ "));
        content = text::cutGraphemes(flat, kStepTextShown);
        break;
    }
    case PasteStep::Kind::files:
        label = QStringLiteral(". 文件：");
        content = fileNames(step.files, QStringLiteral(" "));
        break;
    case PasteStep::Kind::image:
        label = QStringLiteral(". 图片：");
        content = fileNames(step.files, QStringLiteral(" "));
        break;
    }
    return QStringLiteral("   ") + QString::number(number) + label + u' ' + content;
}

// A later step as the paste-preview names it.
QString laterStep(const PasteStep& step)
{
    switch (step.kind) {
    case PasteStep::Kind::text:
        return QStringLiteral("文字（%1 字）").arg(text::graphemeCount(step.text));
    case PasteStep::Kind::files:
        return fileNames(step.files, QStringLiteral("、"));
    case PasteStep::Kind::image:
        return QStringLiteral("图片 ") + fileNames(step.files, QStringLiteral("、"));
    }
    // Reached only if kind holds none of the listed values, since each case returns.
    return {};
}

// Types worth copying: MIME types and reverse-DNS names, not the transient marker.
bool copiedType(const QString& type)
{
    // "text/html" passes by its slash and "org.example.data" by its dot, while a bare "STRING" is
    // left out. The marker is compared by name, so it is refused even if it contains either
    // character.
    return type != Type::kTransient && (type.contains(u'/') || type.contains(u'.'));
}

} // namespace

int runPreview(const QString& sessionFolder, const LineSink& print)
{
    const std::optional<QString> text = readSessionText(sessionFolder, print);
    if (!text)
        return 1;
    // The same groups feed the chat text and the steps below, so both sections show one and the
    // same split of the result.
    const std::vector<Clipboard::Group> groups = Clipboard::lines(*text);
    print(QStringLiteral("===== 聊天软件（Slack、微信、WhatsApp…）=====\n") +
          Clipboard::text(groups));
    const std::vector<PasteTarget> targets = Clipboard::steps(groups, sessionFolder);
    const std::optional<PasteTarget> chat = Clipboard::chatGPTTarget(targets);
    // Without such a target the heading is still printed, followed by nothing.
    print(QStringLiteral(
              "\n===== 云端 AI（ChatGPT、Claude、Gemini…网页版，编辑器的 AI 对话框）=====\n") +
          (chat ? chat->text : QString()));
    print(QStringLiteral("\n===== 第二次 ⌘V 的附件 ====="));
    for (const PasteTarget& target : targets) {
        print(target.name + QStringLiteral(" ： ") + fileNames(target.files, QStringLiteral(" ")));
        for (std::size_t index = 0; index < target.steps.size(); ++index)
            print(stepLine(int(index) + 1, target.steps[index]));
    }
    return 0;
}

Task<int> runPastePreview(Arguments arguments, LineSink print)
{
    QStringList list = arguments.list();
    const bool dryRun = list.contains(kDryRun);
    // Has to happen before any positional read: the folder is taken from index 2, the bundle id
    // from 3 and the focus key from 4, and a switch left among them would shift those.
    list.removeAll(kDryRun);
    const QString folder = expandHome(list.value(2));
    const std::optional<QString> text = readSessionText(folder, print);
    if (!text)
        co_return 1;
    QString bundleId;
    std::optional<QString> focusKey;
    // An id given on the command line wins, even an empty one. The front application is asked only
    // when none was given, and the focus key then stays unset.
    if (list.size() > 3) {
        bundleId = list.value(3);
        if (list.size() > 4)
            focusKey = list.value(4);
    } else if (const auto front = platform::workspace().frontApplication()) {
        bundleId = front->bundleId;
    }

    const Clipboard::Contents contents = Clipboard::contents(*text, folder);
    // The random suffix gives each run a board of its own.
    auto board = platform::makeNamedPasteboard(QStringLiteral("quillon.preview.") +
                                               QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto controller = PasteController::make(*board);
    controller->setForPreview(contents, bundleId, focusKey);

    platform::PasteboardItem copy;
    QStringList formats;
    for (const QString& type : board->types()) {
        if (!copiedType(type))
            continue;
        // A type that yields no bytes is skipped in both places, so the printed formats match what
        // the copy holds.
        if (const std::optional<QByteArray> bytes = board->read(type)) {
            copy.data.insert(type, *bytes);
            formats << type + QStringLiteral("（") + QString::number(bytes->size()) +
                           QStringLiteral(" 字节）");
        }
    }
    const std::optional<QByteArray> plain = board->read(Type::kString);
    const QString kind = controller->targetKind();
    const std::optional<QString> frontTarget = controller->frontTargetName();

    // Stays empty in a dry run, which also makes the hold loop at the end stop at once.
    std::optional<qint64> copiedAt;
    if (!dryRun) {
        platform::Pasteboard& general = platform::generalPasteboard();
        general.clearContents();
        general.writeItems({copy});
        // Read after the clear and the write, so that it identifies this copy; a count from before
        // them would not match and the hold would end immediately.
        copiedAt = general.changeCount();
    }

    print(QStringLiteral("App: ") + (bundleId.isEmpty() ? QStringLiteral("-") : bundleId) + u' ' +
          (focusKey ? QStringLiteral("焦点标记: ") + *focusKey : QString()));
    print(QStringLiteral("内容类别: ") + kind + u' ' +
          (frontTarget ? QStringLiteral("（粘贴目标 ") + *frontTarget + QStringLiteral("）")
                       : QString()));
    print((dryRun ? QStringLiteral("（--dry-run：没动系统剪贴板）格式: ")
                  : QStringLiteral("放进系统剪贴板的格式: ")) +
          formats.join(QStringLiteral("、")));
    if (frontTarget) {
        const auto found =
            std::find_if(contents.targets.begin(), contents.targets.end(),
                         [&frontTarget](const PasteTarget& t) { return t.name == *frontTarget; });
        if (found != contents.targets.end()) {
            QStringList later;
            // With at most one step, the target's files are what follows. With more, step 0 counts
            // as the part already delivered, so three steps list the second and the third, joined
            // by an arrow.
            if (found->steps.size() <= 1) {
                if (!found->files.isEmpty())
                    later << fileNames(found->files, QStringLiteral("、"));
            } else {
                for (std::size_t index = 1; index < found->steps.size(); ++index)
                    later << laterStep(found->steps[index]);
            }
            if (!later.isEmpty())
                print(QStringLiteral("真的粘贴时之后还会接着贴（这里没放）: ") +
                      later.join(QStringLiteral(" → ")));
        }
    }
    print(QStringLiteral("—— 纯文本那一份 ——\n") +
          (plain ? QString::fromUtf8(*plain) : QStringLiteral("（没有纯文本）")));

    // Serve the copy until another application takes the clipboard.
    const double start = currentClock().uptime();
    // Suspending between the checks hands the executor back, so other work can run while the copy
    // is held.
    while (copiedAt && platform::generalPasteboard().changeCount() == *copiedAt &&
           currentClock().uptime() - start < kLongestHoldSeconds)
        co_await after(kHoldTick);
    co_return 0;
}

} // namespace quillon::diagnostics
