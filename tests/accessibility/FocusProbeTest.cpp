/*
 * Probes a simulated desktop for where text input goes: which reason a probe gives before or
 * instead of classifying an element, whether an application shows content, and how its inputs are
 * surveyed and summed up in a line. The fixture opens one editor window, and tests move the focus,
 * add nodes or slow down reads to change the answer. Within a test such changes add up, so the
 * order of the steps matters. The tests at the end cover two plain rules and need no desktop.
 */
#include "accessibility/FocusProbe.h"

#include "accessibility/WebAccessibility.h"

#include "core/VirtualTime.h"
#include "platform/Process.h"
#include "tests/support/SimScreenDesktop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::sim::SimAccessibility;
using platform::sim::SimNode;

constexpr qint64 kEditor = 100;
constexpr qint64 kTerminal = 200;

class FocusProbing : public ::testing::Test, protected testing::SimScreenDesktop
{
protected:
    VirtualTime m_time;
    const AX::TerminalTest m_isTerminal = [](const QString& id) {
        return id == "com.example.term";
    };
    // Opening a window in a member initializer works because the SimScreenDesktop base is built
    // before the members. The terminal is merely launched, so a test that needs its tree has to
    // add one.
    SimNode m_editorWindow =
        openWindow({.bundleId = "com.example.editor", .pid = kEditor}, QRectF(0, 0, 500, 500));

    void SetUp() override { workspace.launch({.bundleId = "com.example.term", .pid = kTerminal}); }
    AX::FocusProbe probe() { return AX::probeFocus(kEditor, "com.example.editor", m_isTerminal); }
};

TEST_F(FocusProbing, ReasonsBeforeClassification)
{
    accessibility.setTrusted(false);
    EXPECT_EQ(probe().reason, "untrusted");
    EXPECT_FALSE(probe().pid);
    accessibility.setTrusted(true);

    // Nothing focused: the window's content decides between the two answers.
    EXPECT_EQ(probe().reason, "no_focus");
    accessibility.addChild(m_editorWindow, "AXStaticText", {{"AXValue", QString("Hello")}});
    const AX::FocusProbe nothing = probe();
    EXPECT_EQ(nothing.reason, "nothing_focused");
    EXPECT_EQ(nothing.state, InputFocusState::notInput);

    // This program's own element.
    SimNode own = accessibility.addApplication(platform::process::currentPid());
    accessibility.setFocus(
        accessibility.addChild(accessibility.addWindow(own, QRectF(0, 0, 10, 10)), "AXTextField"));
    EXPECT_EQ(probe().reason, "own");
    EXPECT_EQ(probe().pid, platform::process::currentPid());

    // A system-wide read that stalls.
    accessibility.setLatency(accessibility.nodeOf(accessibility.systemWide()),
                             SimAccessibility::kHangs);
    // This program's own field still has the focus. The answer turns from own to timeout because
    // the stall hits the system-wide read that would have found it.
    EXPECT_EQ(probe().reason, "timeout");
}

TEST_F(FocusProbing, AFrontApplicationWithoutATreeIsToldApartFromOneWithNothingFocused)
{
    constexpr qint64 kUntreed = 300;
    // Launched in the workspace but not added to the accessibility simulator, so the application
    // is known to run yet has no tree. Its state stays unknown rather than notInput, since nothing
    // could be read that speaks against an input.
    workspace.launch({.bundleId = "org.example.qtapp", .pid = kUntreed});
    const AX::FocusProbe untreed = AX::probeFocus(kUntreed, "org.example.qtapp", m_isTerminal);
    EXPECT_EQ(untreed.reason, AX::kNoTreeReason);
    EXPECT_EQ(untreed.state, InputFocusState::unknown);
    EXPECT_FALSE(untreed.pid);
    // The editor has a tree, only nothing in it is focused.
    EXPECT_EQ(probe().reason, "no_focus");
}

TEST_F(FocusProbing, TheWebSummaryIsOkWithAnInputEvenWithoutFocus)
{
    AX::WebAXSummary summary = AX::webAXSummary(kEditor, "com.example.editor", m_isTerminal);
    // The single element is the window itself. After the field is added, the counts become 2
    // elements and 1 text input, and ok turns true although focus still reads none, because an
    // input was found in the tree.
    EXPECT_EQ(summary.line, "manual=nil EUI=nil elements=1 textInputs=0 isTextInput=0 focus=none");
    EXPECT_FALSE(summary.ok);

    const SimNode field = accessibility.addChild(m_editorWindow, "AXTextField",
                                                 {{"AXPlaceholderValue", QString("Search")}});
    accessibility.setSettable(field, "AXValue");
    summary = AX::webAXSummary(kEditor, "com.example.editor", m_isTerminal);
    EXPECT_EQ(summary.line,
              "manual=nil EUI=nil elements=2 textInputs=1 isTextInput=1 "
              "AXTextField(settable=true editableAncestor=false \"Search\") focus=none");
    EXPECT_TRUE(summary.ok);

    accessibility.setAttribute(accessibility.applicationNode(kEditor), AX::webAccessibilitySwitch(),
                               true);
    accessibility.setFocus(field);
    summary = AX::webAXSummary(kEditor, "com.example.editor", m_isTerminal);
    EXPECT_TRUE(summary.line.startsWith("manual=1 "));
    EXPECT_TRUE(summary.line.endsWith(" focus=AXTextField(settable=true editableAncestor=false "
                                      "\"Search\") focusIsInput=true"));
}

// A password field shows by its role, its subrole or its protected content; anything else, and
// a read that stalls, is no password field.
TEST_F(FocusProbing, SecureFieldFocused)
{
    EXPECT_FALSE(AX::secureFieldFocused()) << "nothing focused";
    const struct
    {
        const char* name;
        QString role;
        std::optional<std::pair<QString, platform::AXValue>> attribute;
        bool secure;
    } cases[] = {
        {"secure role", "AXSecureTextField", std::nullopt, true},
        {"secure subrole", "AXTextField", {{"AXSubrole", QString("AXSecureTextField")}}, true},
        {"protected content", "AXTextField", {{AX::protectedContentAttribute(), true}}, true},
        {"not protected", "AXTextField", {{AX::protectedContentAttribute(), false}}, false},
        {"plain field", "AXTextField", std::nullopt, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SimNode field = accessibility.addChild(m_editorWindow, c.role);
        if (c.attribute)
            accessibility.setAttribute(field, c.attribute->first, c.attribute->second);
        accessibility.setFocus(field);
        EXPECT_EQ(AX::secureFieldFocused(), c.secure);
    }
    // A secure field is focused before the stall, so false here comes from the failed read and not
    // from the kind of field.
    accessibility.setFocus(accessibility.addChild(m_editorWindow, "AXSecureTextField"));
    accessibility.setLatency(accessibility.nodeOf(accessibility.systemWide()),
                             SimAccessibility::kHangs);
    EXPECT_FALSE(AX::secureFieldFocused());
}

TEST_F(FocusProbing, AFocusedWindowOfAnApplicationShowingContentIsNothingFocused)
{
    accessibility.addChild(m_editorWindow, "AXButton");
    // By its role alone an AXWindow would be unknown and opaque. The button gives the window
    // content, so the probe can settle on nothing_focused while still reporting the role it found.
    accessibility.setFocus(m_editorWindow);
    const AX::FocusProbe probed = probe();
    EXPECT_EQ(probed.state, InputFocusState::notInput);
    EXPECT_EQ(probed.reason, "nothing_focused");
    EXPECT_EQ(probed.role, QString("AXWindow"));
}

TEST_F(FocusProbing, APanelOfAnotherProcessIsClassifiedWithItsOwnId)
{
    SimNode terminal = accessibility.addApplication(kTerminal);
    // The probe is asked about the editor, yet the focused group belongs to the terminal. Its pid
    // leads through the workspace to the terminal's bundle id, which m_isTerminal accepts; judged
    // with the editor's id, a plain AXGroup would not be an input.
    accessibility.setFocus(
        accessibility.addChild(accessibility.addWindow(terminal, QRectF(0, 0, 10, 10)), "AXGroup"));
    const AX::FocusProbe probed = probe();
    EXPECT_EQ(probed.reason, "terminal");
    EXPECT_EQ(probed.pid, kTerminal);
}

TEST_F(FocusProbing, ReadableContent)
{
    struct Case
    {
        const char* label;
        const char* role;
        const char* subrole;
        bool chromium;
        bool expected;
    };
    // Static text counts as content in a native application but not in a Chromium one, where a web
    // area does. A close button on its own proves nothing in a native window.
    const Case cases[] = {
        {"an empty window", nullptr, nullptr, false, false},
        {"static text in a native application", "AXStaticText", nullptr, false, true},
        {"static text in a Chromium application", "AXStaticText", nullptr, true, false},
        {"only the close button", "AXButton", "AXCloseButton", false, false},
        {"a web area anywhere", "AXWebArea", nullptr, true, true},
    };
    QTemporaryDir electronBundle;
    QDir().mkpath(electronBundle.path() + "/Contents/Resources");
    QFile asar(electronBundle.path() + "/Contents/Resources/app.asar");
    ASSERT_TRUE(asar.open(QIODevice::WriteOnly));
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        // Hides the fixture's desktop for this iteration, so one case's nodes cannot make the next
        // one show content. A case without a launch has no bundle path for the pid and is treated
        // as native.
        testing::SimScreenDesktop fresh;
        SimNode window = fresh.accessibility.addWindow(fresh.accessibility.addApplication(kEditor),
                                                       QRectF(0, 0, 10, 10));
        if (each.role) {
            SimNode child = fresh.accessibility.addChild(window, each.role);
            if (each.subrole)
                fresh.accessibility.setAttribute(child, "AXSubrole", QString(each.subrole));
        }
        if (each.chromium)
            fresh.workspace.launch(
                {.bundleId = "x", .pid = kEditor, .bundlePath = electronBundle.path()});
        EXPECT_EQ(AX::appShowsContent(kEditor), each.expected);
    }
}

TEST_F(FocusProbing, ASlowTreeCountsAsShowingContent)
{
    SimNode group = m_editorWindow;
    // The window and 20 nested groups hold nothing readable. At 0.05 s a call they need at least
    // 1.05 s if each is asked once, so the search runs out of time, and an unfinished search
    // counts as content; a fast empty window gives false.
    for (int i = 0; i < 20; ++i)
        group = accessibility.addChild(group, "AXGroup");
    accessibility.setApplicationLatency(kEditor, 0.05);
    EXPECT_TRUE(AX::appShowsContent(kEditor));
}

TEST_F(FocusProbing, TheSurveyCountsInputsWithinItsLimits)
{
    SimNode field =
        accessibility.addChild(m_editorWindow, "AXTextField", {{"AXDescription", QString("To")}});
    accessibility.setSettable(field, "AXValue");
    accessibility.addChild(m_editorWindow, "AXTextArea"); // read-only
    const AX::InputSurvey survey =
        AX::surveyInputs(kEditor, "com.example.editor", 5000, 3.0, m_isTerminal);
    // Visited counts the window and both fields. Both are text fields, but only the first has a
    // settable value, so there is one input, and its description supplies the quoted name.
    EXPECT_EQ(survey.visited, 3);
    EXPECT_EQ(survey.textFields, 2);
    EXPECT_EQ(survey.inputs, 1);
    EXPECT_EQ(survey.firstInput, QString("AXTextField \"To\""));
    EXPECT_EQ(AX::surveyInputs(kEditor, {}, 2, 3.0, m_isTerminal).visited, 2);
}

TEST(ChatModeWalk, StepRule)
{
    using AX::ChatGPTWalk;
    struct Case
    {
        const char* role;
        std::optional<QString> subrole;
        qint64 children;
        ChatGPTWalk expected;
        bool list;
    };
    // An image with 3 children is still a leaf, and a landmark group with 2 is put off while a
    // plain group with 2 is looked into. Both list roles set the flag, even the outline that is
    // skipped.
    const Case cases[] = {
        {"AXStaticText", std::nullopt, 0, ChatGPTWalk::leaf, false},
        {"AXImage", std::nullopt, 3, ChatGPTWalk::leaf, false},
        {"AXGroup", "AXDocumentArticle", 5, ChatGPTWalk::skip, false},
        {"AXList", std::nullopt, 8, ChatGPTWalk::look, true},
        {"AXOutline", std::nullopt, 9, ChatGPTWalk::skip, true},
        {"AXGroup", "AXLandmarkNavigation", 2, ChatGPTWalk::later, false},
        {"AXGroup", std::nullopt, 2, ChatGPTWalk::look, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.role);
        bool list = false;
        EXPECT_EQ(AX::chatGPTWalkStep(each.role, each.subrole, each.children, list), each.expected);
        EXPECT_EQ(list, each.list);
    }
}

TEST(ChatModeWalk, SameMoment)
{
    EXPECT_TRUE(AX::sameMoment(std::nullopt, std::nullopt));
    EXPECT_FALSE(AX::sameMoment(100.0, std::nullopt));
    EXPECT_FALSE(AX::sameMoment(std::nullopt, 100.0));
    // A gap of 0.999 still counts as the same moment and a gap of 1.0 no longer does. Two missing
    // times are equal; one missing time differs from a given one.
    EXPECT_TRUE(AX::sameMoment(100.0, 100.999));
    EXPECT_FALSE(AX::sameMoment(100.0, 101.0));
}

} // namespace
} // namespace quillon
