// The web-paste check's first half: the target a front application and its focus key get, the
// version the pasteboard offers, the text versions of a result, what the pasteboard holds for a
// given front application, web targets with an image memory, the "WebTry" target, and what one
// verification check concludes.
#include "diagnostics/paste/WebPasteCheckCases.h"

#include "diagnostics/support/MainLoopRun.h"
#include "paste/ClipApps.h"
#include "paste/ClipLines.h"
#include "paste/ClipNotes.h"
#include "paste/Clipboard.h"
#include "paste/PasteController.h"
#include "paste/PasteTargeting.h"
#include "paste/Payloads.h"
#include "platform/sim/SimPasteboard.h"
#include "services/L.h"
#include "services/SessionStore.h"

#include <QUuid>

namespace quillon::diagnostics::webpaste {

namespace {

namespace Type = platform::PasteboardType;

// The cases pass these identifiers as plain strings in place of a real front application, which is
// never read in the target and variant groups.
const QString kChrome = QStringLiteral("com.google.Chrome");
const QString kSafari = QStringLiteral("com.apple.Safari");
const QString kClaude = QStringLiteral("com.anthropic.claudefordesktop");
const QString kTerminal = QStringLiteral("com.apple.Terminal");
const QString kCursor = QStringLiteral("com.todesktop.230313mzl4w4u92");
const QString kAntigravity = QStringLiteral("com.google.antigravity");
const QString kSlack = QStringLiteral("com.tinyspeck.slackmacgap");
const QString kNotion = QStringLiteral("notion.id");
const QString kWeChat = QStringLiteral("com.tencent.xinWeChat");
const QString kFeishu = QStringLiteral("com.bytedance.macos.feishu");
// Stands for an application no rule knows. The pasteboard cases expect the recorded kind
// "rich_default" for it, while a listed application with the same content is recorded as "rich".
const QString kNotesLike = QStringLiteral("com.example.NotesLike");
// The category handed over unless a case names another. On its own it leads to "rich", so an
// "agent" answer under it must come from something other than the category.
const QString kProductivity = QStringLiteral("public.app-category.productivity");
// A focus key that isn't a web host. It travels in the same parameter as a browser's host and
// moves one application from "agent" to "IDE".
const QString kIdeChat = QStringLiteral("ide-chat.local");
// The focus key for online documents. The two choices answer it differently: pickTarget gives
// "agent" in a browser, while Clipboard::formatFor gives "rich".
const QString kDocument = QStringLiteral("doc.local");

// Asks Clipboard::formatFor for the version an application would be offered. The defaults are no
// focus key, the productivity category and a result with screenshots, so a case names just what
// differs.
QString variant(const Fixtures& f, const QString& bundleId,
                const std::optional<QString>& focusKey = std::nullopt,
                const std::optional<QString>& category = kProductivity, bool screenshots = true)
{
    // The order changes here: formatFor takes the screenshot flag before the category, while this
    // helper has it last.
    return Clipboard::formatFor(bundleId, focusKey, screenshots, category, f.targets);
}

// Keeps the order of the identifiers, because the caller compares the answers with an expected
// list position by position.
QStringList variants(const Fixtures& f, const QStringList& bundleIds)
{
    QStringList out;
    for (const QString& id : bundleIds)
        out << variant(f, id);
    return out;
}

// Builds an expected list of equal answers. Callers that pass the input list's size need no change
// when an entry is added; those that pass a literal 3 or 4 do.
QStringList repeated(const QString& value, qsizetype times)
{
    QStringList out;
    for (qsizetype i = 0; i < times; ++i)
        out << value;
    return out;
}

// Checks pickTarget without an image memory. No memory at all is not the same as a memory lacking
// the site: here an unknown site gets "Web", while imageMemoryTargets expects "WebTry" for a site
// its map doesn't hold.
void targetChoice(Cases& c, const Fixtures& f)
{
    const auto& T = f.targets;
    const Hosts& h = f.hosts;
    // A key of nullopt means the address couldn't be read. The memory argument stays nullopt for
    // the whole group.
    auto pick = [&T](const QString& id, std::optional<QString> key, bool singleLine = false) {
        return pickTarget(id, key, singleLine, std::nullopt, T);
    };
    c.expect(QStringLiteral("Chrome 里认不出的网站（Velmora）：网页版"), pick(kChrome, h.U),
             QStringLiteral("Web"));
    c.expect(QStringLiteral("Safari 里的 GitHub：网页版"), pick(kSafari, h.G),
             QStringLiteral("Web"));
    // An unreadable address must not be treated like an unknown public site. It could be a local
    // page, so the version with paths is kept.
    c.expect(QStringLiteral("Chrome 读不出网址：照旧给带路径的版本（说不准是哪个网页）"),
             pick(kChrome, std::nullopt), QStringLiteral("agent"));
    // The same site as in the first case, now with the single-line flag set, so only that flag can
    // turn "Web" into "WebText".
    c.expect(QStringLiteral("Chrome 里认不出的网站、焦点在单行输入框：不贴图的网页版"),
             pick(kChrome, h.U, true), QStringLiteral("WebText"));
    // One host or more from each local kind: private ranges such as 172.16 to 172.31, the shared
    // range 100.64 to 100.127, link-local 169.254, loopback, local name endings, and bracketed
    // IPv6 addresses (link-local, unique local and loopback).
    const QStringList local = {"10.0.0.5",    "192.168.1.20", "172.20.3.4", "100.101.102.103",
                               "169.254.1.1", "nas.local",    "app.test",   "127.1.2.3",
                               "[fe80::1]",   "[fd12::5]",    "[::1]"};
    QStringList picked;
    for (const QString& host : local)
        picked << pick(kChrome, host);
    c.expect(QStringLiteral("局域网、Tailscale、Bonjour、.test、127.x、IPv6 本机：照旧给路径"),
             picked, repeated(QStringLiteral("agent"), local.size()));
    // The list is shared by three cases, so it has to be emptied or the earlier answers would be
    // counted again.
    picked.clear();
    // Near misses of the local rules. 172.32 is the first block after 172.31 and 100.128 the first
    // after 100.127, so a test on the first number alone would fail here. In the last host "local"
    // is the first label, not the ending.
    for (const QString& host : QStringList{QStringLiteral("8.8.8.8"), QStringLiteral("172.32.0.1"),
                                QStringLiteral("100.128.0.1"), QStringLiteral("local.velmora.com")})
        picked << pick(kChrome, host);
    c.expect(QStringLiteral("公网地址、看着像内网的域名：网页版"), picked,
             repeated(QStringLiteral("Web"), 4));
    // Sites with a target of their own keep it inside a browser, so the rule for known hosts has
    // to come before the general web version.
    c.expect(QStringLiteral("Chrome 里的 ChatGPT、Slack：照旧"),
             QStringList{pick(kChrome, h.C), pick(kChrome, h.K)},
             QStringList{QStringLiteral("ChatGPT"), QStringLiteral("Slack")});
    // Online documents don't get a web version from this function. offeredVariants shows formatFor
    // answering "rich" for the same browser and key.
    c.expect(QStringLiteral("Chrome 里的在线文档：照旧（图文混排，不走这里）"),
             pick(kChrome, kDocument), QStringLiteral("agent"));
    picked.clear();
    for (const QString& host : QStringList{QStringLiteral("localhost"), QStringLiteral("127.0.0.1"),
                                QStringLiteral("app.localhost")})
        picked << pick(kChrome, host);
    // Names below localhost count as this machine too, not just the bare name and the loopback
    // address.
    c.expect(QStringLiteral("Chrome 里的本机网址：照旧给带路径的版本"), picked,
             repeated(QStringLiteral("agent"), 3));
    // The third and fourth answers come from one application. Without a key it is the editing area
    // and gets paths; with the chat key it gets "IDE".
    c.expect(
        QStringLiteral("不是浏览器：Claude 桌面版、终端、Cursor 的编辑区照旧给路径，Cursor 的 AI "
                       "对话框照旧"),
        QStringList{pick(kClaude, std::nullopt), pick(kTerminal, std::nullopt),
                    pick(kCursor, std::nullopt), pick(kCursor, kIdeChat)},
        QStringList{"agent", "agent", "agent", "IDE"});
    c.expect(QStringLiteral("Slack App：照旧"), pick(kSlack, std::nullopt),
             QStringLiteral("Slack"));
}

// Checks Clipboard::formatFor, which can also answer "rich", a result none of the pickTarget cases
// expect. The order of its rules shows in the cases where an application, a focus key and a
// category point to different answers.
void offeredVariants(Cases& c, const Fixtures& f)
{
    // The last identifier is invented. It must get the same answer as the real ones, which shows
    // that "rich" is the answer for the unknown and needs no table entry.
    const QStringList natives = {
        "com.apple.Notes", "com.apple.iWork.Pages", "com.microsoft.Word",    "com.apple.TextEdit",
        "md.obsidian",     "net.shinyfrog.bear",    "com.example.SomeNewApp"};
    c.expect(QStringLiteral(
                 "认不出的原生 App（备忘录、Pages、Word、文本编辑、Obsidian、Bear、没见过的）："
                 "图文混排"),
             variants(f, natives), repeated(QStringLiteral("rich"), natives.size()));
    // This identifier has the same category as the unknown applications above, yet must not fall
    // through to "rich".
    c.expect(QStringLiteral("Claude 桌面版：故意照旧给带路径的版本（省 token）"),
             variant(f, kClaude), QStringLiteral("agent"));
    const QStringList coding = {kTerminal,
                                "com.googlecode.iterm2",
                                "com.mitchellh.ghostty",
                                "com.microsoft.VSCode",
                                kCursor,
                                "com.jetbrains.intellij",
                                "com.jetbrains.pycharm.ce",
                                "com.apple.dt.Xcode",
                                "dev.zed.Zed",
                                "com.sublimetext.4",
                                "com.barebones.bbedit",
                                "com.panic.Nova",
                                "org.vim.MacVim",
                                "com.google.android.studio"};
    // Each identifier is passed with the productivity category, which alone would give "rich". An
    // entry dropped from the table therefore shows up here as a changed answer.
    c.expect(QStringLiteral(
                 "终端、VS Code 系的编辑区和集成终端、JetBrains、Xcode、Zed、代码编辑器：照旧给路径"
                 "（分类写成“效率”也一样，靠的是表）"),
             variants(f, coding), repeated(QStringLiteral("agent"), coding.size()));
    // As with the other editor, the focus key decides: none gives the editing area's version and
    // the chat key gives "IDE".
    c.expect(QStringLiteral(
                 "Antigravity（VS Code 分支，带 Agent 面板）：编辑区给路径，AI 对话框按编辑器的 AI "
                 "对话框"),
             QStringList{variant(f, kAntigravity), variant(f, kAntigravity, kIdeChat)},
             QStringList{"agent", "IDE"});
    const QStringList more = {"org.tabby",
                              "dev.commandline.waveterm",
                              "com.termius-dmg.mac",
                              "com.termius.mac",
                              "com.panic.prompt",
                              "com.panic.Prompt3",
                              "com.voideditor.code",
                              "com.qoder.ide",
                              "com.tencent.codebuddy",
                              "com.tencent.codebuddy.cn",
                              "com.rstudio.positron",
                              "org.eclipse.platform.ide",
                              "com.rstudio.desktop",
                              "org.rstudio.RStudio",
                              "com.neovide.neovide",
                              "com.google.android.studio-EAP"};
    c.expect(
        QStringLiteral(
            "更多终端、VS Code 分支、IDE：Tabby、Wave、Termius、Prompt、Void、Qoder、CodeBuddy、"
            "Positron、Eclipse、RStudio、Neovide、Android Studio 预览版"),
        variants(f, more), repeated(QStringLiteral("agent"), more.size()));
    // Each of these extends a listed identifier by letters inside the last segment, as
    // "org.tabbyx" does "org.tabby". A plain prefix comparison would wrongly give them "agent".
    c.expect(QStringLiteral("表里的条目只认完整的一段：名字只是开头一样的不算"),
             variants(f, {"com.google.android.studiox", "org.tabbyx", "com.termiusapp"}),
             repeated(QStringLiteral("rich"), 3));
    // Used twice below with different categories, so the difference between "agent" and "rich" can
    // only come from the category.
    const QString newIde = QStringLiteral("com.example.NewIDE");
    c.expect(
        QStringLiteral("没列进表的开发工具（App Store 分类是开发工具）、设计 / 修图类：照旧给路径"),
        QStringList{variant(f, newIde, std::nullopt, Clipboard::developerToolsCategory()),
                    variant(f, QStringLiteral("com.example.Paint"), std::nullopt,
                            QStringLiteral("public.app-category.graphics-design")),
                    variant(f, newIde, std::nullopt, QString())},
        QStringList{"agent", "agent", "rich"});
    // Pictures pasted into these would become objects on a canvas or go to another computer, so
    // they must not fall through to "rich" with the other native applications.
    const QStringList canvases = {"com.apple.iWork.Keynote",      "com.apple.iWork.Numbers",
                                  "com.microsoft.Excel",          "com.figma.Desktop",
                                  "com.apple.freeform",           "com.microsoft.rdc.macos",
                                  "com.parallels.desktop.console"};
    c.expect(QStringLiteral(
                 "画布、远程桌面（Keynote、Numbers、Excel、Figma、无边记、远程桌面、虚拟机）：照旧"
                 "（图会贴成画布上的对象、贴进另一台电脑）"),
             variants(f, canvases), repeated(QStringLiteral("agent"), canvases.size()));
    // The third answer depends on its focus key: the work mode runs as a local agent and can use
    // paths, unlike the chat modes before it.
    c.expect(QStringLiteral(
                 "Cursor 的 AI 对话框、ChatGPT 的 Chat 模式照旧；ChatGPT 的 Work 模式（本机 Agent）"
                 "照旧给路径"),
             QStringList{variant(f, kCursor, kIdeChat),
                         variant(f, QStringLiteral("com.openai.chat")),
                         variant(f, QStringLiteral("com.openai.codex"),
                                 QStringLiteral("chatgpt-work.local"))},
             QStringList{"IDE", "ChatGPT", "agent"});
    // Web pages installed as applications carry an identifier that begins with the browser's own.
    // They are passed without a key here and keep the version with paths.
    c.expect(QStringLiteral(
                 "浏览器：读不出网址、本机网址照旧给路径，在线文档照旧图文混排；浏览器装成 App "
                 "的网页照旧"),
             QStringList{variant(f, kChrome), variant(f, kChrome, QStringLiteral("localhost")),
                         variant(f, kChrome, kDocument),
                         variant(f, QStringLiteral("com.google.Chrome.app.abcdef")),
                         variant(f, QStringLiteral("com.apple.Safari.WebApp.12345"))},
             QStringList{"agent", "agent", "rich", "agent", "agent"});
    // One application, two answers: the document key leads to "rich" just as it does in a browser.
    c.expect(QStringLiteral("飞书：聊天框照旧（它自己的格式），云文档图文混排"),
             QStringList{variant(f, kFeishu), variant(f, kFeishu, kDocument)},
             QStringList{"agent", "rich"});
    // The first three get the same answer as an unknown application. What tells them apart is the
    // recorded kind, which pasteboardContents checks.
    c.expect(QStringLiteral("微信、iMessage、邮件照旧图文混排；Slack、Notion 照旧两步 / 逐段"),
             variants(f, {kWeChat, "com.apple.MobileSMS", "com.apple.mail", kSlack, kNotion}),
             QStringList{"rich", "rich", "rich", "Slack", "Notion"});
    c.expect(QStringLiteral("Quillon 自己、没有 bundle ID 的：照旧"),
             variants(f, {"quillon.mac", "quillon.mac.test", ""}),
             repeated(QStringLiteral("agent"), 3));
    // Both applications get "rich" when there are screenshots. Without any, the flag must win over
    // the application and the category.
    c.expect(QStringLiteral("纯语音（没有截图）：哪儿都只有文字"),
             QStringList{variant(f, "com.apple.Notes", std::nullopt, kProductivity, false),
                         variant(f, kWeChat, std::nullopt, kProductivity, false)},
             QStringList{"agent", "agent"});
}

// Rebuilds the plain text the pasteboard should carry next to the rich version, so that the cases
// can compare it with what the controller really wrote.
QString plainOf(const Clipboard::Rich& rich)
{
    const QString text = Clipboard::richText(rich.pieces);
    // The pieces give no text when nothing was spoken. The fallback then supplies one line per
    // action, which is the case resultB covers.
    return text.isEmpty() ? rich.fallback : text;
}

// Compares the texts themselves, without a pasteboard: first for a result with speech, then for
// one that has only actions.
void textVersions(Cases& c, const Fixtures& f)
{
    const QString P = plainOf(f.rich);
    // The flags are compared by position. The first asks for exact equality with the spoken text;
    // the others name what must not leak into it: paths, action lines, picture references and the
    // agent's guide link.
    c.expect(
        QStringLiteral("纯文本那一份：只有说的话（分段），没有路径、操作、图N、给 Agent 的说明"),
        std::vector<bool>{P == f.spoken, P.contains(QStringLiteral("/Users/")),
                          P.contains(QStringLiteral("> ")), P.contains(pictureReference(1)),
                          P.contains(guideLink())},
        std::vector<bool>{true, false, false, false, false});
    // The HTML must keep the spoken sentence as well as leave out local paths; the second check
    // alone would pass for an empty text.
    const QString H = Clipboard::html(f.rich);
    c.expect(QStringLiteral("HTML 那一份：说的话都在、没有本机路径"),
             std::vector<bool>{H.contains(QStringLiteral("这个地方改一下。")),
                               H.contains(QStringLiteral("/Users/"))},
             std::vector<bool>{true, false});
    const Clipboard::Rich richB = Clipboard::rich(Clipboard::lines(f.resultB));
    const QString PB = plainOf(richB);
    const QStringList lines = PB.split(u'\n');
    // Trimmed because it is compared with the very end of a line, where white space around the
    // localised text would make endsWith fail.
    const QString refs = L(QStringLiteral("clip.refs"), {pictureReference(1)}).trimmed();
    // The first flag confirms that the pieces are empty, so the remaining ones really examine the
    // fallback. lines.value(0) yields an empty string if there is no line, which turns a missing
    // line into a failed case and not an invalid access.
    c.expect(
        QStringLiteral("一句话都没说（只指了几处）：纯文本那一份是每个操作一行、后面标（图N）——没有"
                       "“> ”、App 名、时间、路径"),
        std::vector<bool>{
            Clipboard::richText(richB.pieces).isEmpty(), lines.size() == 2,
            lines.value(0).startsWith(QStringLiteral("指向 text「标题」")),
            lines.value(0).endsWith(refs), PB.contains(pictureReference(2)),
            PB.contains(QStringLiteral("Claude")), PB.contains(QStringLiteral("00:0")),
            PB.contains(QStringLiteral("/Users/")), PB.contains(QStringLiteral("> "))},
        std::vector<bool>{true, true, true, true, true, false, false, false, false});
}

// Walks one controller through several front applications. Each step starts from the state the
// previous one left, so moving a case changes what the later ones test.
void pasteboardContents(Cases& c, const Fixtures& f)
{
    // A new name for each run keeps the simulated pasteboard apart from those of other runs. It is
    // declared before the controller made on it, and so is destroyed after it.
    platform::sim::SimPasteboard board(QStringLiteral("quillon.selftest.") +
                                       QUuid::createUuid().toString(QUuid::WithoutBraces));
    const auto controller = PasteController::make(board);
    const QString P = plainOf(f.rich);
    // Asks the pasteboard again on each call, so the same helper can be used before and after a
    // rewrite.
    auto has = [&board](const QString& type) { return board.types().contains(type); };
    // A missing string type reads as empty text, so the comparison fails in the ordinary way.
    auto plain = [&board] {
        return QString::fromUtf8(board.read(Type::kString).value_or(QByteArray()));
    };
    auto rewrite = [&controller] { controller->writePasteboard(PasteController::Transient::keep); };
    // Set before the content, because the first case looks at the pasteboard right after setRich,
    // without a rewrite in between.
    controller->setTestFrontBundleID(kNotesLike);
    controller->setRich(f.resultA, f.rich);
    c.expect(QStringLiteral(
                 "认不出的 App 在前台：剪贴板里有 HTML、RTFD，纯文本是只有说的话的那份，统计记 "
                 "rich_default"),
             std::vector<bool>{has(Type::kHtml), has(Type::kRtfd), plain() == P,
                               controller->targetKind() == QLatin1String("rich_default")},
             std::vector<bool>{true, true, true, true});
    controller->setOneLine(true);
    rewrite();
    const QString joined = plain();
    // Two conditions are needed: an empty pasteboard has no line break either, and only the second
    // check would notice it.
    c.expect(QStringLiteral("……焦点在单行输入框里：纯文本接成一行"),
             std::vector<bool>{joined.contains(u'\n'),
                               joined.contains(QStringLiteral("这个地方改一下。"))},
             std::vector<bool>{false, true});
    // Taken back before the next application is set, or the remaining cases would run with joined
    // text.
    controller->setOneLine(false);
    rewrite();
    controller->setTestFrontBundleID(kWeChat);
    rewrite();
    c.expect(QStringLiteral("微信在前台：统计记 rich"), controller->targetKind(),
             QStringLiteral("rich"));
    controller->setTestFrontBundleID(kTerminal);
    rewrite();
    // HTML was on the pasteboard for the earlier applications. Its absence now shows that a
    // rewrite replaces the old types and doesn't just add to them.
    c.expect(QStringLiteral("终端在前台：剪贴板里只有带路径的原文（没有 HTML），统计记 agent"),
             std::vector<bool>{has(Type::kHtml),
                               plain().contains(f.folder + QStringLiteral("/1.jpg")),
                               controller->targetKind() == QLatin1String("agent")},
             std::vector<bool>{false, true, true});
    // Clears the terminal, then sets the content afresh before the unknown application comes to
    // the front again. The notification case thus starts from rich content.
    controller->setTestFrontBundleID(std::nullopt);
    controller->setRich(f.resultA, f.rich);
    controller->setTestFrontBundleID(kNotesLike);
    // The front application stays the one set above; only the owner of the focus differs. The
    // content has to follow the focus owner here, as the front application alone would bring back
    // HTML and RTFD.
    controller->setFocusOwnerOverride(QStringLiteral("com.apple.notificationcenterui"));
    rewrite();
    c.expect(
        QStringLiteral(
            "焦点在通知横幅的回复框里（内容按通知中心挑）：只有纯文本、是只有说的话的那份（图发"
            "不出去，不给 HTML / RTFD），统计记 notification"),
        std::vector<bool>{has(Type::kHtml), has(Type::kRtfd), plain() == P,
                          controller->targetKind() == QLatin1String("notification")},
        std::vector<bool>{false, false, true, true});
    // A delay of zero asks for the switch back at once, but it still needs the main loop to run
    // before its effect can be seen.
    controller->noteNotificationPaste(Seconds(0));
    runMainLoop(0.1);
    // The contents and the recorded kind part ways here: HTML returns for the front application,
    // while the kind must go on describing the paste that just happened.
    c.expect(QStringLiteral(
                 "……贴完换回按最前面的 App 挑的（之后在原 App 里自己按 ⌘V 照样是图文混排），统计"
                 "照旧记 notification"),
             std::vector<bool>{has(Type::kHtml),
                               controller->targetKind() == QLatin1String("notification")},
             std::vector<bool>{true, true});
    // Held in a variable of the optional type that the target name is passed as below.
    const std::optional<QString> ai = QStringLiteral("ChatGPT");
    // The arguments are, in order: spoken text only, the target's name, the rich version, and a
    // terminal in front. The last row repeats the first with the terminal flag set and turns from
    // true to false, so a terminal overrules the rest.
    c.expect(QStringLiteral(
                 "单行输入框接成一行：只有说的话、不贴图的网页版、图文混排版接；给 Agent 的、给 AI "
                 "的不接；终端里都不接"),
             std::vector<bool>{
                 PasteController::joinsIntoOneLine(true, std::nullopt, false, false),
                 PasteController::joinsIntoOneLine(false, Clipboard::kWebText, false, false),
                 PasteController::joinsIntoOneLine(false, std::nullopt, true, false),
                 PasteController::joinsIntoOneLine(false, std::nullopt, false, false),
                 PasteController::joinsIntoOneLine(false, ai, false, false),
                 PasteController::joinsIntoOneLine(true, std::nullopt, false, true)},
             std::vector<bool>{true, true, true, false, false, false});
}

// Checks pickTarget with a memory given, where an unknown site has three states: recorded as
// taking pictures, recorded as refusing them, and not recorded.
void imageMemoryTargets(Cases& c, const Fixtures& f)
{
    const Hosts& h = f.hosts;
    // U is recorded as refusing, G as accepting, and L is left out on purpose to stand for a first
    // visit.
    const QMap<QString, bool> m1{{h.U, false}, {h.G, true}};
    // Holds a refusal for a site with a target of its own, to show that the memory can't move such
    // a site to a text-only version.
    const QMap<QString, bool> m2{{h.C, false}};
    const QMap<QString, bool> m0;
    auto pick = [&f](const QString& key, const QMap<QString, bool>& memory,
                     bool singleLine = false) {
        return pickTarget(kChrome, key, singleLine, memory, f.targets);
    };
    c.expect(QStringLiteral("第一次在这个网站贴（没记过）：试着贴的版本（不标图N，截图照样贴）"),
             pick(h.L, m1), QStringLiteral("WebTry"));
    c.expect(QStringLiteral("上次贴进去了：标图N、截图照样贴"), pick(h.G, m1),
             QStringLiteral("Web"));
    c.expect(QStringLiteral("上次没贴进去：只贴文字、不贴图"), pick(h.U, m1),
             QStringLiteral("WebText"));
    // G is recorded as accepting pictures and still gets "WebText", so the single-line rule comes
    // before the memory.
    c.expect(QStringLiteral("单行输入框：不管记的是什么都不贴图"),
             QStringList{pick(h.L, m1, true), pick(h.G, m1, true)},
             QStringList{"WebText", "WebText"});
    // The refusal in m2 is ignored for the known site, and localhost doesn't become a first try
    // although the memory has no entry for it.
    c.expect(QStringLiteral("记的只管认不出的网站：ChatGPT、本机网址照旧"),
             QStringList{pick(h.C, m2), pick(QStringLiteral("localhost"), m0)},
             QStringList{"ChatGPT", "agent"});
}

// Checks the version for a site without a record. Its text must make sense whether or not the
// pictures arrive, so it neither refers to them by number nor says they are attached.
void webTryTarget(Cases& c, const Fixtures& f)
{
    const PasteTarget* tryTarget = f.named(Clipboard::kWebTry);
    // A missing target gives one failed line and ends just this group. A missing "Web" or
    // "WebText" target in the second half ends the run.
    if (!tryTarget) {
        c.expect(QStringLiteral("有第一次试的版本"), false, true);
        return;
    }
    c.expect(QStringLiteral("第一次试的版本：不标图N、结尾不说附了截图（不说缺图）、没有路径"),
             std::vector<bool>{hasPictureReference(tryTarget->text),
                               tryTarget->text.endsWith(L(QStringLiteral("clip.webNoteNoImages"))),
                               tryTarget->text.contains(QStringLiteral("/Users/"))},
             std::vector<bool>{false, true, false});
    // The text promises no pictures, yet the picture steps must still follow; they are what the
    // first try finds out about.
    c.expect(QStringLiteral("第一次试的版本：文字之后照样一张张贴截图"),
             laterImageNames(*tryTarget), QStringList{"1.jpg", "2.jpg", "3.jpg"});
    // The check for an empty list comes first, since the first step is read by index right after
    // it.
    const bool placeholder = !tryTarget->steps.empty() &&
                             tryTarget->steps[0].kind == PasteStep::Kind::text &&
                             tryTarget->steps[0].text == tryTarget->text;
    c.expect(QStringLiteral("第一次试的版本：第一段文字只是占位、贴的是不标图N的那份"), placeholder,
             true);
    // "WebText" is the exception because it has no picture steps, so there is nothing to verify or
    // remember after it.
    c.expect(QStringLiteral("两种一张张贴图的都算（核对、记结果都走同一套）"),
             std::vector<bool>{Clipboard::isWebOrTry(tryTarget->name),
                               Clipboard::isWebOrTry(Clipboard::kWeb),
                               Clipboard::isWebOrTry(Clipboard::kWebText)},
             std::vector<bool>{true, true, false});
}

// Gives a step its printed name. A value outside the four cases returns an empty string, which
// fails the comparison below.
QString stepName(PasteController::WebVerifyStep step)
{
    using Step = PasteController::WebVerifyStep;
    switch (step) {
    case Step::landed:
        return QStringLiteral("landed");
    case Step::uncertain:
        return QStringLiteral("uncertain");
    case Step::again:
        return QStringLiteral("again");
    case Step::missed:
        return QStringLiteral("missed");
    }
    return QString();
}

// Runs webVerifyStep over what one check saw and whether it was the last one, and then over what
// should be remembered from each answer.
void verificationOutcomes(Cases& c)
{
    // Each pair is "changed" and "last check". No change gives "again" while checks remain and
    // "missed" on the last one; an unreadable state gives "uncertain" in both positions.
    const std::vector<std::pair<std::optional<bool>, bool>> checks = {
        {true, false}, {std::nullopt, false}, {false, false}, {false, true}, {std::nullopt, true}};
    QStringList steps;
    QStringList remembered;
    for (const auto& [changed, last] : checks) {
        const PasteController::WebVerifyStep step = PasteController::webVerifyStep(changed, last);
        steps << stepName(step);
        // Only the two definite answers leave a record: landed stores true and missed stores
        // false. The dash stands for no record, so an uncertain check can't mark a site as
        // refusing pictures.
        remembered << (step == PasteController::WebVerifyStep::landed   ? QStringLiteral("true")
                       : step == PasteController::WebVerifyStep::missed ? QStringLiteral("false")
                                                                        : QStringLiteral("-"));
    }
    // Enumeration values print by their names, unquoted.
    c.expect(QStringLiteral("核对结果怎么办"), QString(u'[' + steps.join(QStringLiteral(", ")) + u']'),
             QStringLiteral("[landed, uncertain, again, missed, uncertain]"));
    c.expect(QStringLiteral("记不记、记什么"), remembered,
             QStringList{"true", "-", "-", "false", "-"});
}

} // namespace

// The order of the calls is the order of the outcome lines. The groups share nothing but the
// constant fixtures and the recorder, and the one pasteboard used is created inside its own group.
void runChoiceCases(Cases& cases, const Fixtures& fixtures)
{
    targetChoice(cases, fixtures);
    offeredVariants(cases, fixtures);
    textVersions(cases, fixtures);
    pasteboardContents(cases, fixtures);
    imageMemoryTargets(cases, fixtures);
    webTryTarget(cases, fixtures);
    verificationOutcomes(cases);
}

} // namespace quillon::diagnostics::webpaste
