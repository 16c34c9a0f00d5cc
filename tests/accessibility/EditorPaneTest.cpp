/*
 * Checks how focusedEditorPane sorts the focused element into terminal, chat box, editor or
 * unreadable by the class names on it and its ancestors. Each case describes a chain of elements
 * by their class lists; the fixture builds that chain in a simulated window, focuses the innermost
 * element and asks for the answer. The cases fix which rule wins within one element, that nearer
 * elements answer before farther ones, and how far up the search goes.
 */
#include "accessibility/EditorPane.h"

#include "accessibility/AX.h"
#include "tests/support/SimScreenDesktop.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::sim::SimNode;

constexpr qint64 kEditorPid = 100;

// The class lists from the focused element upward: the first list is the focused element's.
struct PaneCase
{
    const char* name;
    // An empty inner list stands for an element that has no class list attribute at all.
    std::vector<QStringList> classesUpward;
    AX::EditorPane expected;
};

class FocusedEditorPane : public ::testing::Test, protected testing::SimScreenDesktop
{
protected:
    SimNode m_window = openWindow({.bundleId = "com.example.ide", .pid = kEditorPid},
                                  QRectF(0, 0, 800, 600));

    // Builds the chain below the window, outermost first, and focuses its innermost element.
    void focusChain(const std::vector<QStringList>& classesUpward)
    {
        // Reversed because the lists run upward while the tree is built downward. For
        // {"editor-instance"}, {"interactive-input-panel"} the panel is added to the window first,
        // the editor goes inside it and receives the focus. Chains of earlier cases remain as
        // siblings, outside the new element's ancestors.
        SimNode parent = m_window;
        for (auto it = classesUpward.rbegin(); it != classesUpward.rend(); ++it) {
            parent = accessibility.addChild(parent, "AXGroup");
            if (!it->isEmpty())
                accessibility.setAttribute(parent, AX::classListAttribute(), *it);
        }
        accessibility.setFocus(parent);
    }
};

std::vector<QStringList> unclassed(int count)
{
    return std::vector<QStringList>(size_t(count));
}

// Appending puts the classes on the outermost element, the one reached last. With 24 unclassed
// elements below it, it is the 25th counted from the focus.
std::vector<QStringList> withTop(std::vector<QStringList> chain, const QStringList& top)
{
    chain.push_back(top);
    return chain;
}

// Within one element xterm is tested first, then the chat markers, then the editor classes; only
// if none of them matches does the search move up. A class such as monaco-editor settles nothing
// on its own, but having seen it turns the final answer from unreadable into editor.
TEST_F(FocusedEditorPane, FollowsTheClassRulesOfEachElementInOrder)
{
    const PaneCase cases[] = {
        {"no class anywhere", unclassed(3), AX::EditorPane::unreadable},
        {"terminal pane", {{"xterm-screen"}, {"terminal-wrapper"}}, AX::EditorPane::terminal},
        {"class names are lower-cased", {{"Chat-Input-Box"}}, AX::EditorPane::chatBox},
        {"upper-case terminal", {{"XTERM-helper"}}, AX::EditorPane::terminal},
        {"xterm is tested before the chat markers of the same element",
         {{"chat-input", "xterm-accessibility"}},
         AX::EditorPane::terminal},
        {"the chat markers of an element win over its editor classes",
         {{"editor-instance", "composer-bar"}},
         AX::EditorPane::chatBox},
        {"an editor instance answers before a chat box further up",
         {{"editor-instance"}, {"interactive-input-panel"}},
         AX::EditorPane::editor},
        {"an editor group answers before a terminal further up",
         {{"monaco-editor"}, {"editor-group-container"}, {"xterm"}},
         AX::EditorPane::editor},
        {"a class that only contains editor-instance is not one",
         {{"my-editor-instance"}, {"cascade-panel"}},
         AX::EditorPane::chatBox},
        {"other classes alone make an editor", {{"monaco-editor"}, {}}, AX::EditorPane::editor},
        {"the 25th element is examined", withTop(unclassed(24), {"xterm"}),
         AX::EditorPane::terminal},
        {"the 26th element is not", withTop(unclassed(25), {"xterm"}),
         AX::EditorPane::unreadable},
    };
    for (const PaneCase& pane : cases) {
        SCOPED_TRACE(pane.name);
        focusChain(pane.classesUpward);
        EXPECT_EQ(AX::focusedEditorPane(), pane.expected);
    }
}

TEST_F(FocusedEditorPane, NoAnswerWithoutTrustOrFocus)
{
    EXPECT_EQ(AX::focusedEditorPane(), AX::EditorPane::unreadable);
    focusChain({{"chat-input"}});
    // The focused element carries a chat marker, so only the missing trust can explain the
    // unreadable answer that follows.
    accessibility.setTrusted(false);
    EXPECT_EQ(AX::focusedEditorPane(), AX::EditorPane::unreadable);
}

} // namespace
} // namespace quillon
