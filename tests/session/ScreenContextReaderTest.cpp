/*
 * Runs ScreenContext::read and ScreenContext::decideSource against a simulated desktop and checks
 * which source they choose, which texts they return and which reason they give for refusing. The
 * fixture builds one chat window with a focused message box. A case changes that scene through the
 * accessibility, recognizer and displays members of SimScreenDesktop, then reads it. Cases in a
 * loop share the scene, so a change must be undone before the next case. The last test builds its
 * own desktop and uses a second thread to hold one read open while another starts.
 */
#include "session/ScreenContextReader.h"

#include "accessibility/AX.h"
#include "core/VirtualTime.h"
#include "platform/Process.h"
#include "tests/support/SimScreenDesktop.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <thread>

namespace quillon {
namespace {

using platform::AXError;
using platform::RunningApplication;
using platform::sim::SimNode;

// The box spans x 400 to 1000 with its top at y 800. The messages placed at y 700 and 740 lie
// above it and within that width.
const QRectF kFocus(400, 800, 600, 40);
const QRectF kWindow(0, 0, 1200, 900);
constexpr qint64 kChat = 300;
// No process of the machine has it, so nothing real is looked at.
constexpr qint64 kBeyondAnyPid = 5'000'000;

// A chat window: messages above a message box that has the focus.
class ScreenRead : public ::testing::Test, protected testing::SimScreenDesktop
{
protected:
    // Reads take their start time from this clock, so a test can shift the start by plain
    // arithmetic instead of waiting.
    VirtualTime m_time;
    const RunningApplication m_chat{.bundleId = "com.example.chat", .pid = kChat};
    // The order of these members matters: the window needs m_chat, the pane needs the window, and
    // both boxes need the pane. Members are initialised in the order they are declared.
    SimNode m_window = openWindow(m_chat, kWindow, "Design review");
    SimNode m_pane = accessibility.addChild(m_window, "AXGroup");
    SimNode m_messages = accessibility.addChild(m_pane, "AXGroup");
    SimNode m_composer = accessibility.addChild(m_pane, "AXTextArea");

    // Leaves the scene with an editable, focused message box that has no text yet. Tests that need
    // caret text add it themselves.
    void SetUp() override
    {
        accessibility.setFrame(m_composer, kFocus);
        accessibility.setSettable(m_composer, "AXValue");
        accessibility.setFocus(m_composer);
    }
    void say(const QString& text, QRectF frame) { addText(m_messages, text, frame); }
    void caretText(const QString& text) { setCaretText(m_composer, text); }
    // The second argument to ScreenContext::read is the moment the read counts as started, not its
    // deadline: the current time works here, while an earlier one can already be too late.
    ScreenContext::Read read(const std::optional<RunningApplication>& front)
    {
        return ScreenContext::read(front, m_time.now());
    }
};

TEST_F(ScreenRead, TheChatAboveTheMessageBox)
{
    say("Can we move the Kubernetes upgrade to Friday?", QRectF(420, 700, 500, 20));
    say("Only if the Postgres backup is done", QRectF(420, 740, 500, 20));
    caretText("Sure, I will ask Priya");
    const ScreenContext::Read result = read(m_chat);
    EXPECT_EQ(result.source, "ax");
    EXPECT_FALSE(result.reason);
    EXPECT_EQ(result.title, "Design review");
    EXPECT_EQ(result.caret, "Sure, I will ask Priya");
    // The nearest line comes first: the message at y 740 is listed before the one at y 700, the
    // reverse of the order they were added.
    EXPECT_EQ(result.column, (QStringList{"Only if the Postgres backup is done",
                                          "Can we move the Kubernetes upgrade to Friday?"}));
    // The terms come from more than one text: Kubernetes stands only in a message, Priya only in
    // the caret text.
    EXPECT_TRUE(result.terms.contains("Kubernetes"));
    EXPECT_TRUE(result.terms.contains("Priya"));
    // The caret text has 22 characters and the messages 35 and 45, 102 together. SourceThresholds
    // puts the count that needs no screenshot at 80.
    EXPECT_EQ(displays.captureCount(), 0);
}

TEST_F(ScreenRead, Refusals)
{
    struct Case
    {
        const char* label;
        std::optional<RunningApplication> front;
        QString reason;
    };
    // The default pid is that of the open chat window with its focused box. A refused case
    // therefore differs from a readable scene only in its bundle id, or, for this program, only in
    // its pid.
    auto app = [](const QString& id, qint64 pid = kChat) {
        return RunningApplication{.bundleId = id, .pid = pid};
    };
    const Case cases[] = {
        {"no front application", std::nullopt, "no_app"},
        {"this program", app("com.example.chat", platform::process::currentPid()), "own_app"},
        {"1Password", app("com.1password.1password"), "password_manager"},
        {"Bitwarden", app("com.bitwarden.desktop"), "password_manager"},
        {"Apple's passwords", app("com.apple.Passwords"), "password_manager"},
        {"KeePassXC on Linux", app("org.keepassxc.KeePassXC"), "password_manager"},
        {"a polkit prompt", app("polkit-gnome-authentication-agent-1"), "password_manager"},
        {"Parallels", app("com.parallels.desktop.console"), "remote_screen"},
        {"Microsoft's remote desktop", app("com.microsoft.rdc.macos"), "remote_screen"},
        {"Remmina", app("org.remmina.Remmina"), "remote_screen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const ScreenContext::Read result = read(c.front);
        EXPECT_EQ(result.source, "none");
        EXPECT_EQ(result.reason, c.reason);
        // A refusal must not leak terms, although the chat window behind the pid is still there.
        EXPECT_TRUE(result.terms.isEmpty());
    }
    // Slack is read.
    caretText(QString(90, u'x') + " Slack");
    // The caret text is 90 + 6 = 96 characters, above the 80 that make a screenshot unnecessary,
    // so the source is the accessibility text.
    EXPECT_EQ(read(app("com.tinyspeck.slackmacgap")).source, "ax");
    // Trust is withdrawn last because it stays off for the rest of the test, and the earlier cases
    // would then get this reason too.
    accessibility.setTrusted(false);
    EXPECT_EQ(read(m_chat).reason, "no_ax");
}

// The front application is an accepted one throughout, so each reason here comes from the focused
// element or from what it points to.
TEST_F(ScreenRead, RefusalsOfTheFocus)
{
    struct Case
    {
        const char* label;
        // Runs inside the loop, not while the table is built. Otherwise the scenes would pile up
        // before the first read.
        std::function<void()> scene;
        QString reason;
    };
    const Case cases[] = {
        {"a password field",
         [&] { accessibility.setAttribute(m_composer, "AXSubrole", QString("AXSecureTextField")); },
         "secure"},
        {"protected content",
         [&] { accessibility.setAttribute(m_composer, AX::protectedContentAttribute(), true); },
         "secure"},
        {"a search field by subrole",
         [&] { accessibility.setAttribute(m_composer, "AXSubrole", QString("AXSearchField")); },
         "search"},
        {"a search field by placeholder",
         [&] {
             accessibility.setAttribute(m_composer, "AXPlaceholderValue", QString("搜索 (⌘K)"));
         },
         "search"},
        {"a button", [&] { accessibility.setFocus(accessibility.addChild(m_pane, "AXButton")); },
         "no_input"},
        {"a stalled field",
         [&] {
             // The whole batched call fails instead of a single attribute. The reason carries the
             // error's number after the colon, which tells it apart from the plain timeout of a
             // late read.
             accessibility.setBatchMode(m_composer, platform::sim::SimAXNode::BatchMode::callError,
                                        AXError::cannotComplete);
         },
         "timeout:-25204"},
        {"a secure editable ancestor",
         [&] {
             // The message box itself stays ordinary; the secure subrole sits on the element its
             // editable ancestor attribute names. That element is a sibling in the tree, so the
             // attribute alone makes the link.
             SimNode ancestor = accessibility.addChild(
                 m_pane, "AXGroup", {{"AXSubrole", QString("AXSecureTextField")}});
             accessibility.setAttribute(m_composer, AX::editableAncestorAttribute(),
                                        accessibility.handle(ancestor));
         },
         "secure"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        c.scene();
        EXPECT_EQ(read(m_chat).reason, c.reason);
        // The scene is rebuilt for the next case.
        accessibility.setAttribute(m_composer, "AXSubrole", platform::AXError::noValue);
        accessibility.setAttribute(m_composer, AX::protectedContentAttribute(), false);
        accessibility.setAttribute(m_composer, "AXPlaceholderValue", QString());
        accessibility.setAttribute(m_composer, AX::editableAncestorAttribute(),
                                   platform::AXError::noValue);
        // Without this the stalled mode would last into the next case, and the secure ancestor
        // would never be reached.
        accessibility.setBatchMode(m_composer, platform::sim::SimAXNode::BatchMode::perSlot);
        // Undoes the button case. The added button stays in the tree, but without the focus it no
        // longer decides the read.
        accessibility.setFocus(m_composer);
    }
    // A chat message box labelled like one is not a search field.
    accessibility.setAttribute(m_composer, "AXDescription", QString("Message #general"));
    accessibility.setAttribute(m_composer, "AXPlaceholderValue", QString("Reply…"));
    // The reason shows that the box passed as an input and the read went on to weigh its texts.
    // The title has 13 characters and the caret text none, which is below the 20 needed.
    EXPECT_EQ(read(m_chat).reason, "nothing");
    // Judged an input after the deadline.
    EXPECT_EQ(ScreenContext::read(m_chat, m_time.now() - 2).reason, "timeout");
}

// Calls decideSource with hand-made texts, so lengths can sit exactly on a limit. Caret and title
// count together: 15 + 5 = 20 is enough, 15 + 4 = 19 is not. Recognised text needs 10 characters
// to stand alone.
TEST_F(ScreenRead, SourceThresholds)
{
    struct Case
    {
        const char* label;
        qsizetype caret;
        qsizetype title;
        bool ocrAllowed;
        QString recognised;
        QString source;
        bool captured;
        // Separate from captured: a screenshot may be taken and its text still left out, as with
        // the 9 characters of Terraform and no title.
        bool ocrKept;
    };
    const Case cases[] = {
        {"80 characters need no screenshot", 80, 0, true, "Kubernetes", "ax", false, false},
        {"79 look at the screenshot first", 79, 0, true, {}, "ax", true, false},
        {"15 with a 5-character title", 15, 5, false, {}, "ax", false, false},
        {"15 with a 4-character title", 15, 4, false, {}, "none", false, false},
        {"10 recognised characters", 0, 0, true, "Kubernetes", "ocr", true, true},
        {"9 recognised characters", 0, 0, true, "Terraform", "none", true, false},
        {"9 recognised and a long title", 0, 20, true, "Terraform", "ax", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        recognizer.setLines({{c.recognised, QRectF(0, 0, 200, 20), 0.9}});
        // The count runs on across the cases, so only the difference tells whether this one took a
        // screenshot.
        const int capturesBefore = displays.captureCount();
        ScreenContext::Gathered gathered;
        // The ending is 6 characters long, so the total is exactly c.caret: 15 gives 9 + 6. A
        // length of zero leaves the optional unset.
        if (c.caret)
            gathered.caret = QString(c.caret - 6, u'z') + " Gizmo";
        if (c.title)
            gathered.title = QString(c.title, u'T');
        gathered.focus = kFocus;
        gathered.window = kWindow;
        gathered.ocrAllowed = c.ocrAllowed;
        const ScreenContext::Read result = ScreenContext::decideSource(gathered, m_time.now());
        EXPECT_EQ(result.source, c.source);
        EXPECT_EQ(result.reason,
                  c.source == "none" ? std::optional<QString>("nothing") : std::nullopt);
        EXPECT_EQ(displays.captureCount() > capturesBefore, c.captured);
        EXPECT_EQ(!result.ocr.isEmpty(), c.ocrKept);
        // A read that found nothing keeps none of its texts.
        if (c.source == "none") {
            EXPECT_FALSE(result.title || result.caret);
        }
    }
}

TEST_F(ScreenRead, TheWindowOnlyChatApplication)
{
    const RunningApplication weChat{.bundleId = "com.tencent.xinWeChat", .pid = kBeyondAnyPid};
    SimNode weChatWindow = openWindow(weChat, kWindow, "微信登录");
    // With no focused element left, the read has only the window to go by.
    accessibility.clearFocus();
    EXPECT_EQ(read(weChat).reason, "secure");

    // Same window, new title: the login title alone had made the read secure.
    accessibility.setAttribute(weChatWindow, "AXTitle", QString("Weixin"));
    recognizer.setLines({{"明天下午三点开评审会", QRectF(0, 0, 300, 20), 0.9}});
    const ScreenContext::Read result = read(weChat);
    EXPECT_EQ(result.source, "ocr");
    // The recognised line has exactly 10 characters, the least that counts as a source of its own.
    EXPECT_EQ(result.ocr, QStringList{"明天下午三点开评审会"});
    // One capture for two reads: the refused login window was not photographed.
    EXPECT_EQ(displays.captureCount(), 1);

    // Another application without a focused element is not read.
    EXPECT_EQ(read(m_chat).reason, "no_input");
}

TEST(ScreenReadGate, OneReadAtATime)
{
    testing::SimScreenDesktop desktop;
    platform::sim::SimAccessibility& sim = desktop.accessibility;
    const RunningApplication chat{.bundleId = "com.example.chat", .pid = kChat};
    SimNode composer =
        sim.addChild(desktop.openWindow(chat, kWindow, "Design review"), "AXTextArea");
    sim.setFrame(composer, kFocus);
    sim.setSettable(composer, "AXValue");
    sim.setAttribute(composer, "AXSelectedTextRange", platform::AXRange{0, 0});
    sim.setFocus(composer);
    // The first read stops inside its caret read until the test lets it go on.
    std::mutex lock;
    // Serves both directions, reader to test and test to reader, so each wait checks its own flag.
    std::condition_variable changed;
    bool inside = false;
    bool released = false;
    sim.setParameterized(composer, {"AXStringForRange"},
                         [&](const QString&, const platform::AXValue&) {
                             std::unique_lock held(lock);
                             inside = true;
                             changed.notify_all();
                             // Waiting gives up the mutex, which lets the test thread take it and
                             // set released.
                             changed.wait(held, [&] { return released; });
                             return platform::AXResult<platform::AXValue>{
                                 AXError::success, QString(100, u'k') + " Kubernetes"};
                         });
    ScreenContext::Read first;
    std::thread running([&] { first = ScreenContext::read(chat, currentClock().uptime()); });
    {
        std::unique_lock held(lock);
        // The second read must not start before the first is inside, or it could win the gate
        // itself. The flag also covers a notification sent before this wait began.
        changed.wait(held, [&] { return inside; });
    }
    // The start lies 5 in the past, further back than the 2 that gives a timeout elsewhere. The
    // answer is still busy, so the gate is checked before the time, and readMs stays 0.
    const ScreenContext::Read second = ScreenContext::read(chat, currentClock().uptime() - 5);
    EXPECT_EQ(second.reason, "busy");
    EXPECT_EQ(second.readMs, 0);
    {
        std::lock_guard held(lock);
        released = true;
    }
    changed.notify_all();
    // The join must come before first is looked at, because the other thread writes it without the
    // lock.
    running.join();
    EXPECT_EQ(first.source, "ax");
    // The gate opens again once a read ends. The flag released is still true, so the handler
    // returns at once.
    EXPECT_NE(ScreenContext::read(chat, currentClock().uptime()).reason, "busy");
}

} // namespace
} // namespace quillon
