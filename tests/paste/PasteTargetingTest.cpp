// The decisions before the keystroke: the focus key read from the focused web area, the format
// an application gets, the topmost window's owner and when a web image outcome is remembered.
#include "paste/PasteTargeting.h"

#include "accessibility/AX.h"

#include "core/VirtualTime.h"
#include "tests/support/SimPasteDesktop.h"

#include <QUrl>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

const QString kChrome = "com.google.Chrome";
const QString kChatGPT = "com.openai.chat";
const QString kWeChat = "com.tencent.xinWeChat";
const QString kTerminal = "com.apple.Terminal";

TEST(PasteTargeting, FormatFollowsTheApplicationTheFocusKeyAndTheContent)
{
    // ChatGPT can be found by application or by host, the second target by application only. The
    // web target has neither and is reached through its name when a public page has no target of
    // its own.
    const std::vector<PasteTarget> targets = {
        PasteTarget{.name = "ChatGPT", .bundleIDs = {kChatGPT}, .hosts = {"chatgpt.com"}},
        PasteTarget{.name = "WeChat-ish", .bundleIDs = {kWeChat}},
        PasteTarget{.name = Clipboard::kWeb},
    };
    struct Case
    {
        const char* label;
        QString bundleId;
        std::optional<QString> focusKey;
        bool rich;
        QString expected;
    };
    // The expected value is either the name of a target or one of the two general forms, "agent"
    // and "rich". The rows fix which rule wins: a host match beats the web version, the work mode
    // beats the target of its application, and a rich application beats a target that lists it. A
    // terminal gets the agent text even when the content is rich.
    const std::vector<Case> cases = {
        {"a public site in a browser gets the web version", kChrome, "example.com", false, "Web"},
        {"a local page gets the agent text", kChrome, "localhost", false, "agent"},
        {"a chat site by its host", kChrome, "chatgpt.com", false, "ChatGPT"},
        {"a sub-host ends with a dot and the host", kChrome, "a.chatgpt.com", false, "ChatGPT"},
        {"the letters alone are no host match", kChrome, "xchatgpt.com", false, "Web"},
        {"the assistant's work mode drops its target", kChatGPT, FocusKey::kChatGPTWork, false,
         "agent"},
        {"an online document takes the rich form", kChrome, FocusKey::kWebDocument, true, "rich"},
        {"a rich application gets the rich form even when a target names it", kWeChat, std::nullopt,
         true, "rich"},
        {"a terminal gets the agent text", kTerminal, std::nullopt, true, "agent"},
        {"an unknown application gets the rich form of rich content", "org.example.new",
         std::nullopt, true, "rich"},
        {"and the agent text of plain content", "org.example.new", std::nullopt, false, "agent"},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(Clipboard::formatFor(each.bundleId, each.focusKey, each.rich, QString(), targets),
                  each.expected);
    }
}

TEST(PasteTargeting, TheTopWindowIsTheFirstOrdinaryVisibleOneOfAnotherProcess)
{
    // Builds one entry of a window list. The alpha key is left out unless given, so the rows
    // without it also show that a window lacking the key counts as visible.
    auto window = [](qint64 pid, double width, double height, QVariant alpha = {}) {
        QVariantMap entry{{"layer", 0},
                          {"pid", pid},
                          {"bounds", QVariantMap{{"Width", width}, {"Height", height}}}};
        if (alpha.isValid())
            entry.insert("alpha", alpha);
        return QVariant(entry);
    };
    constexpr qint64 kOwn = 1;
    struct Case
    {
        const char* label;
        QVariantList windows;
        std::optional<qint64> expected;
    };
    // The list is walked from its start and the first entry that passes every test gives the
    // process. A window 30 wide, one with alpha 0, one of process 1 and one on layer 25 are passed
    // over. Missing bounds do not rule a window out, but a missing process does, and if nothing is
    // left there is no answer.
    const std::vector<Case> cases = {
        {"a thin strip is skipped", {window(5, 30, 600), window(7, 800, 600)}, 7},
        {"an invisible window is skipped", {window(5, 800, 600, 0.0), window(7, 800, 600)}, 7},
        {"our own windows are skipped", {window(kOwn, 800, 600), window(7, 800, 600)}, 7},
        {"the first remaining decides", {window(5, 800, 600), window(7, 800, 600)}, 5},
        {"another layer is skipped",
         {QVariantMap{{"layer", 25}, {"pid", 5}}, window(7, 800, 600)},
         7},
        {"a window without an owner is skipped", {QVariantMap{{"layer", 0}}}, std::nullopt},
        {"bounds that do not parse pass", {QVariantMap{{"layer", 0}, {"pid", 9}}}, 9},
        {"no window", {}, std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        EXPECT_EQ(probeWindows(each.windows, kOwn), each.expected);
    }
}

TEST(PasteTargeting, AnImageOutcomeIsRememberedOnlyForTheSameSiteAndASuccessOnlyWithoutTyping)
{
    EXPECT_TRUE(shouldRecordOutcome(true, "www.Example.com", "example.com", 995, 1000));
    EXPECT_FALSE(shouldRecordOutcome(true, "a.com", "b.com", 0, 1000));
    // Typing at 1002, after the paste, makes a success doubtful, so it is not remembered. The same
    // times do not hold back a failure in the next line.
    EXPECT_FALSE(shouldRecordOutcome(true, "a.com", "a.com", 1002, 1000));
    EXPECT_TRUE(shouldRecordOutcome(false, "a.com", "a.com", 1002, 1000));
}

TEST(PasteTargeting, TheFocusKeyOfABrowserIsTheFocusedPagesHost)
{
    VirtualTime time;
    quillon::testing::SimPasteDesktop desktop;
    desktop.front(kChrome, 40);
    time.runPending();
    auto& sim = desktop.accessibility;
    const auto window = sim.addWindow(sim.addApplication(40), QRectF(0, 0, 800, 600));
    // The address sits on the web area while the focus is on the field inside it, so the read has
    // to climb from the focused element to find the page.
    const auto page = sim.addChild(window, "AXWebArea", {{"AXURL", QUrl("https://Example.com/a")}});
    const auto input = sim.addChild(page, "AXTextField", {{"AXValue", QString()}});
    sim.setFocus(input);
    // The host comes back in lower case. The second value says that the read was conclusive.
    EXPECT_EQ(readFocusKey(kChrome, 40), (FocusKeyRead{"example.com", true, true}));

    // The same page and focus now carry an address without a host. The result is the default one,
    // which a caller can tell from the next case: another application has no key either, but there
    // the absence is conclusive.
    sim.setAttribute(page, "AXURL", QUrl("about:blank"));
    EXPECT_EQ(readFocusKey(kChrome, 40), FocusKeyRead{}) << "no host: not conclusive";
    EXPECT_EQ(readFocusKey("org.example.notes", 40), (FocusKeyRead{std::nullopt, true, false}));
}

} // namespace

namespace {

TEST(PasteTargeting, ACodeEditorsChatBoxIsItsFocusKeyAndItsTerminalPaneIsNot)
{
    VirtualTime time;
    quillon::testing::SimPasteDesktop desktop;
    const QString editor = "com.microsoft.VSCode";
    desktop.front(editor, 41);
    time.runPending();
    auto& sim = desktop.accessibility;
    const auto window = sim.addWindow(sim.addApplication(41), QRectF(0, 0, 800, 600));
    struct Case
    {
        const char* label;
        QStringList outerClasses;
        QStringList innerClasses;
        FocusKeyRead expected;
    };
    // Classes are set on the focused field and on the group around it. In the second row the group
    // looks like a chat view, yet the terminal class on the field decides against it. Having no
    // chat box is still a conclusive answer, also when no class is found.
    const std::vector<Case> cases = {
        {"the chat box", {"monaco-workbench"}, {"chat-input-part"}, {FocusKey::kIdeChat, true}},
        {"the terminal pane, even inside a chat view",
         {"interactive-session"},
         {"xterm-helper-textarea"},
         {std::nullopt, true}},
        {"the editor", {"monaco-editor"}, {"inputarea"}, {std::nullopt, true}},
        {"no classes at all", {}, {}, {std::nullopt, true}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // Groups of earlier rows stay in the window, so the result has to follow the focus and not
        // whatever else the window contains.
        const auto outer = sim.addChild(window, "AXGroup", {});
        // With no classes the attribute is not set at all, so the last row tests a missing
        // attribute and not an empty list.
        if (!each.outerClasses.isEmpty())
            sim.setAttribute(outer, AX::classListAttribute(), each.outerClasses);
        const auto input = sim.addChild(outer, "AXTextArea", {{"AXValue", QString()}});
        if (!each.innerClasses.isEmpty())
            sim.setAttribute(input, AX::classListAttribute(), each.innerClasses);
        sim.setFocus(input);
        EXPECT_EQ(readFocusKey(editor, 41), each.expected);
    }
}

} // namespace

namespace {

TEST(PasteTargeting, TheChatAssistantsWorkModeIsItsFocusKeyAndAnUnknownModeIsNotConclusive)
{
    VirtualTime time;
    quillon::testing::SimPasteDesktop desktop;
    desktop.front(kChatGPT, 42);
    time.runPending();
    auto& sim = desktop.accessibility;
    const auto window = sim.addWindow(sim.addApplication(42), QRectF(0, 0, 900, 700));
    struct Case
    {
        const char* label;
        QString box;
        FocusKeyRead expected;
    };
    // A checked "Chat" box proves that the work mode is off, so the answer is conclusive without a
    // key. With no box the mode is unknown, and the default result says so.
    const std::vector<Case> cases = {
        {"a checked work box", "Work", {FocusKey::kChatGPTWork, true}},
        {"a checked chat box", "Chat", {std::nullopt, true}},
        {"nothing tells", "", FocusKeyRead{}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        const auto pane = sim.addChild(window, "AXGroup", {});
        sim.setFocus(sim.addChild(pane, "AXTextArea", {}));
        // The box is a sibling of the focused text area, so it is found by looking around the
        // focus and not only above it. The value 1 means checked.
        if (!each.box.isEmpty())
            sim.addChild(pane, "AXCheckBox", {{"AXTitle", each.box}, {"AXValue", qint64(1)}});
        EXPECT_EQ(readFocusKey(kChatGPT, 42), each.expected);
        // Without this the checked box of one row would still be in the window when the next row
        // is read, and the row without a box would no longer be one.
        sim.remove(pane);
    }
}

} // namespace
