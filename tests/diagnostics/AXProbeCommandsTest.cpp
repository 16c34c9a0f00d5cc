// The accessibility probes run against the simulated desktop: a native editor with a button, a
// chat assistant whose web switch is off, and their windows in the window list.
#include "diagnostics/paste/AXProbeCommands.h"
#include "diagnostics/paste/InputSurvey.h"
#include "diagnostics/paste/ProbeSupport.h"

#include "accessibility/WebAXSession.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "tests/support/SimScreenDesktop.h"

#include <gtest/gtest.h>

#include <limits>

namespace quillon {
namespace {

using platform::sim::SimNode;

// The pid ties an application's accessibility nodes to its entry in the window list, so both must
// be given the same number. The expected texts spell out 620, so a change to kAssistant means
// changing those too.
constexpr qint64 kEditor = 610;
constexpr qint64 kAssistant = 620;

// The simulated desktop is a base class, so it is built before the members and their initializers
// can already open windows on it. The members depend on each other in the order they are declared,
// and they are destroyed in reverse.
class AXProbeCommands : public ::testing::Test, protected testing::SimScreenDesktop
{
protected:
    // Pauses in the commands pass on this clock, so a test can state exactly how many seconds a
    // command waited.
    VirtualTime m_time;
    std::shared_ptr<platform::MemoryDefaults> m_defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_scopedSettings{m_defaults};
    std::shared_ptr<WebAXSession> m_session = WebAXSession::make(1);
    // Holds a reference to the session above, so it must stay declared after m_session and go
    // before it.
    ScopedOverride<WebAXSession> m_scopedSession{*m_session};

    SimNode m_editorWindow =
        openWindow({.bundleId = "com.example.notes", .pid = kEditor, .localizedName = "Notes"},
                   QRectF(0, 0, 100, 60), "Notes");
    SimNode m_editor = accessibility.applicationNode(kEditor);
    SimNode m_button = accessibility.addChild(
        m_editorWindow, "AXButton",
        {{"AXTitle", QString("Send")}, {"AXRoleDescription", QString("button")}});
    SimNode m_assistantWindow =
        openWindow({.bundleId = "com.openai.chat", .pid = kAssistant, .localizedName = "ChatGPT"},
                   QRectF(200, 0, 300, 300), "Chat");
    SimNode m_assistant = accessibility.applicationNode(kAssistant);
    // Has neither focus nor a settable value here; a test that needs a live input field sets these
    // itself.
    SimNode m_composer = accessibility.addChild(m_assistantWindow, "AXTextArea");

    void SetUp() override
    {
        // Covers x 10 to 40 and y 10 to 30, so a probe at (20, 15) lands on the button.
        accessibility.setFrame(m_button, QRectF(10, 10, 30, 20));
        // The switch starts as a readable false, not as a missing attribute, so "put back" can be
        // told from "never there".
        for (const SimNode& app : {m_editor, m_assistant})
            accessibility.setAttribute(app, AX::webAccessibilitySwitch(), false);
        // The bounds repeat the rectangles given to openWindow. The two descriptions must agree,
        // or a point would belong to a window in one and not in the other.
        listWindows({{.pid = kEditor, .owner = "Notes", .bounds = QRectF(0, 0, 100, 60)},
                     {.pid = kAssistant, .owner = "ChatGPT", .bounds = QRectF(200, 0, 300, 300)}});
    }

    // The command's exit status and its printed lines.
    std::pair<int, QStringList> run(int (*command)(const diagnostics::Arguments&),
                                    const QStringList& words)
    {
        ::testing::internal::CaptureStdout();
        // The program's name goes first, as in a real command line, so the words keep their usual
        // positions. Printing is captured only around this call, and the capture must be ended
        // before the next one starts.
        const int status = command(diagnostics::Arguments(QStringList{"quillon"} + words));
        const QString printed = QString::fromStdString(::testing::internal::GetCapturedStdout());
        // Blank lines are dropped, so the line indexes in the tests count printed lines that have
        // text.
        return {status, printed.split('\n', Qt::SkipEmptyParts)};
    }
    std::optional<bool> webSwitchOf(const SimNode& app)
    {
        // An unreadable switch gives an empty optional, which is not equal to false. A test that
        // expects false therefore also demands that the switch can be read.
        return AX::boolAttribute(accessibility.handle(app), AX::webAccessibilitySwitch());
    }
};

TEST_F(AXProbeCommands, AxProbePairsTheNumbersAndSwitchesBackOff)
{
    // "x" is no number and is passed over, so 20 pairs with 15; the 30 left without a partner
    // prints nothing.
    const auto [status, lines] =
        run(diagnostics::runAxProbe, {"--ax-probe", "20", "x", "15", "30"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines, (QStringList{"trusted: true", "at (20.0, 15.0) app: Notes",
                                  "  element: button「Send」", "  pointing: button「Send」",
                                  "  selected: nil"}));
    // Switched on for the probe (and 1.5 s given to it), off again at the end.
    EXPECT_EQ(webSwitchOf(m_editor), false);
    EXPECT_DOUBLE_EQ(m_time.now(), 1.5);
}

TEST_F(AXProbeCommands, APauseThatIsNoNumberOfSecondsIsNoPause)
{
    // NaN is the awkward one: every ordering comparison with it is false, so a check for "zero or
    // less" alone would let it through.
    for (const double seconds : {std::numeric_limits<double>::infinity(),
                                 std::numeric_limits<double>::quiet_NaN(), -1.0}) {
        SCOPED_TRACE(seconds);
        diagnostics::pauseSeconds(seconds);
        EXPECT_EQ(m_time.now(), 0);
    }
    // The clock still stands at 0 here. That this pause moves it shows the zeros above came from
    // the values refused, not from a clock that never runs.
    diagnostics::pauseSeconds(0.5);
    EXPECT_DOUBLE_EQ(m_time.now(), 0.5);
}

TEST_F(AXProbeCommands, AxProbeOverTheDesktopSwitchesNothing)
{
    // The point misses both windows: x 150.5 lies between the editor's right edge at 100 and the
    // assistant's left edge at 200, and y 400 is below both.
    const auto [status, lines] = run(diagnostics::runAxProbe, {"--ax-probe", "150.5", "400"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines, (QStringList{"trusted: true", "  element: nil", "  pointing: nil",
                                  "  selected: nil"}));
    // No application was found, so there was no switch to turn on and no wait for it to take
    // effect.
    EXPECT_EQ(m_time.now(), 0);
}

TEST_F(AXProbeCommands, AxScanFindsTheWindowByItsExactOwnerName)
{
    // Only the case of the first letter differs from "Notes", and that is enough for the window
    // not to be found.
    auto [status, lines] = run(diagnostics::runAxScan, {"--ax-scan", "notes"});
    EXPECT_EQ(status, 1);
    EXPECT_EQ(lines, (QStringList{"trusted: true", "没找到窗口： notes"}));

    // A 3-point box at (12, 44) lies between the 20-point grid's points but on the 4-point one.
    const SimNode small =
        accessibility.addChild(m_editorWindow, "AXCheckBox", {{"AXTitle", QString("Bold")}});
    accessibility.setFrame(small, QRectF(11, 43, 3, 3));
    struct Case
    {
        const char* step;
        bool seesTheBox;
    };
    // 12 and 44 are multiples of 2 and of 4, while no multiple of 20 falls between 11 and 14.
    // "abc" must miss the box just as "20" does, so a step that cannot be read does not turn into
    // a fine grid.
    for (const Case& each : {Case{"2", true}, Case{"abc", false}, Case{"20", false}}) {
        SCOPED_TRACE(each.step);
        std::tie(status, lines) = run(diagnostics::runAxScan, {"--ax-scan", "Notes", each.step});
        EXPECT_EQ(status, 0);
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines[1], "window: (0.0, 0.0, 100.0, 60.0)");
        // A fine grid hits the button at many points, yet it must be listed once: the count stays
        // 1 whatever the step.
        EXPECT_EQ(
            lines.filter("AXButton |  | button | Send |     ⟵ AXWindow |  |  | Notes | ").size(),
            1);
        EXPECT_EQ(lines.filter("Bold").size(), each.seesTheBox ? 1 : 0);
        EXPECT_EQ(webSwitchOf(m_editor), false);
    }
}

TEST_F(AXProbeCommands, ChatGPTModeReadsQuickAndFullOnEveryPass)
{
    // The checked box is what the expected reason chat_checked rests on.
    accessibility.addChild(m_assistantWindow, "AXCheckBox",
                           {{"AXTitle", QString("Chat")}, {"AXValue", qint64(1)}});
    accessibility.setFocus(m_composer);
    struct Case
    {
        QStringList words;
        int passes;
    };
    // A repeat count that is no number, or is left out after the flag, falls back to a single
    // pass.
    const Case cases[] = {
        {{"--chatgpt-mode"}, 1},
        {{"--chatgpt-mode", "--repeat", "3"}, 3},
        {{"--chatgpt-mode", "--repeat", "1"}, 1},
        {{"--chatgpt-mode", "--repeat", "zwei"}, 1},
        {{"--chatgpt-mode", "--repeat"}, 1},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.words.join(' ').toStdString());
        // The cases share one clock that runs on between them, so each measures from its own
        // start.
        const double start = m_time.now();
        const auto [status, lines] = run(diagnostics::runChatGPTMode, each.words);
        EXPECT_EQ(status, 0);
        // Two opening lines and two for each pass: three passes give 8 lines, with pass 3 at
        // indexes 6 and 7.
        ASSERT_EQ(lines.size(), 2 + 2 * each.passes);
        // This is the state before the command turns the switch on, so from the second case on it
        // also shows that the previous run put it back.
        EXPECT_EQ(lines[0], "com.openai.chat pid 620 manual: false EUI: -");
        EXPECT_EQ(lines[1], "turned on " + AX::webAccessibilitySwitch() + " — waiting 3 s");
        for (int pass = 1; pass <= each.passes; ++pass) {
            EXPECT_TRUE(lines[2 * pass].startsWith(
                QString("[%1] app:  work=chat reason=chat_checked").arg(pass)));
            EXPECT_TRUE(lines[2 * pass + 1].startsWith(
                QString("[%1] full: work=chat reason=chat_checked").arg(pass)));
        }
        // Turned on for the reads and back off at the end.
        EXPECT_EQ(webSwitchOf(m_assistant), false);
        // Three seconds after switching on, then one second between passes and none after the
        // last: one pass takes 3 s, three take 5 s.
        EXPECT_DOUBLE_EQ(m_time.now() - start, 3.0 + each.passes - 1);
    }
}

TEST_F(AXProbeCommands, WebAXCheckRunsTwoRoundsThroughTheSession)
{
    // A bundle ID that nothing runs under is not an error: the command prints the trust line and
    // ends with 0.
    auto [status, lines] = run(diagnostics::runWebAXCheck, {"--webax-check", "com.example.none"});
    EXPECT_EQ(status, 0);
    EXPECT_EQ(lines, QStringList{"trusted: true"});

    accessibility.setFocus(m_composer);
    accessibility.setSettable(m_composer, "AXValue");
    std::tie(status, lines) = run(diagnostics::runWebAXCheck, {"--webax-check", "com.openai.chat"});
    EXPECT_EQ(status, 0);
    ASSERT_GE(lines.size(), 4);
    EXPECT_EQ(lines[1], "pid 620 ChatGPT chromium: false");
    // The two elements match the assistant's window and its composer; a node added to the fixture
    // under that window would change this number.
    EXPECT_TRUE(lines[2].startsWith("before: manual=0 EUI=nil elements=2 textInputs=1 "
                                    "isTextInput=1 AXTextArea(settable=true"));
    for (int round : {1, 2}) {
        const QString label = QString("  [%1]").arg(round);
        EXPECT_EQ(lines.filter(label + " input found after ").size(), 1);
        EXPECT_EQ(lines.filter(label + " ChatGPT mode: work=").size(), 1);
        EXPECT_EQ(lines.filter(label + " after restore: manual=0 ").size(), 1);
    }
    EXPECT_EQ(webSwitchOf(m_assistant), false);
}

TEST_F(AXProbeCommands, InputSurveyTableAndTheRestoreCheck)
{
    accessibility.setFocus(m_composer);
    accessibility.setSettable(m_composer, "AXValue");
    // Both are launched only to be left out of the table, one as this program and the other for
    // its accessory policy.
    workspace.launch({.bundleId = "quillon.test", .pid = 630, .localizedName = "Quillon"});
    workspace.launch({.bundleId = "com.example.helper",
                      .pid = 640,
                      .localizedName = "Helper",
                      .policy = platform::RunningApplication::Policy::Accessory});

    auto [status, lines] = run(diagnostics::runInputSurvey, {"--input-survey"});
    EXPECT_EQ(status, 0);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_TRUE(lines[1].startsWith("| App | bundle ID | 内核 |"));
    // By name: ChatGPT before Notes; this program and accessory applications never appear.
    EXPECT_TRUE(lines[3].startsWith("| ChatGPT | com.openai.chat | "));
    // In a pair such as 0/-, the dash stands for a switch with no readable value. The first pair
    // was read with the switch off, the second with it on.
    EXPECT_TRUE(lines[3].contains(" | 0/- | 1/- | input(text AXTextArea) | input(text AXTextArea) "
                                  "| 1/1（看了 2 个元素） | input：AXTextArea | "));
    EXPECT_TRUE(lines[4].startsWith("| Notes | com.example.notes | "));
    EXPECT_TRUE(
        lines[4].contains("| 0/0（看了 2 个元素） | 此刻窗口里没有输入框（界面读得到） | "));
    EXPECT_EQ(lines[5], "光标在输入框里也会落到“看不出来”的：无");
    EXPECT_EQ(lines[6], "开关全部回到原样");

    // Only named applications; none running gives an empty table.
    std::tie(status, lines) = run(diagnostics::runInputSurvey, {"--input-survey", "quillon.test"});
    EXPECT_EQ(status, 0);
    // The two application rows are gone from the earlier 7 lines, so the line about the cursor
    // moves from index 5 to 3. Naming this program does not bring it into the table.
    EXPECT_EQ(lines.size(), 5);
    EXPECT_EQ(lines[3], "光标在输入框里也会落到“看不出来”的：无");
}

TEST_F(AXProbeCommands, InputSurveyTellsASwitchThatDidNotComeBack)
{
    // Unreadable before the survey, false after it: not the state it had.
    accessibility.setError(m_editor, AX::webAccessibilitySwitch(),
                           platform::AXError::attributeUnsupported);
    const auto [status, lines] =
        run(diagnostics::runInputSurvey, {"--input-survey", "com.example.notes"});
    // One row fewer than with both applications, but the mismatch takes a heading and a line of
    // its own, so the count is 7 again.
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[5], "开关没回到原样：");
    EXPECT_EQ(lines[6], "Notes：原来 -/-，现在 0/-");
    EXPECT_EQ(status, 1);
}

TEST(FocusProbeText, StateReasonAndRole)
{
    // The role follows the reason inside the brackets; without a role, as in the next case, the
    // reason stands alone.
    EXPECT_EQ(diagnostics::focusProbeText({InputFocusState::input, "text", "AXTextArea", 1}),
              "input(text AXTextArea)");
    EXPECT_EQ(diagnostics::focusProbeText({InputFocusState::unknown, "no_focus", {}, {}}),
              "unknown(no_focus)");
    EXPECT_EQ(diagnostics::switchPairText({std::nullopt, true}), "-/1");
}

} // namespace
} // namespace quillon
