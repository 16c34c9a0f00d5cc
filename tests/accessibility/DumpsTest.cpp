/*
 * Compares the plain-text dumps of focus, element tree and windows with exact expected lines,
 * using a simulated application with process id 100 and a window titled Login. Each test shapes
 * the tree below that window and then calls one of the dump functions, so spacing, order and
 * separators are part of what is fixed here. Two tests also check that the value of a secure text
 * field comes out as bullets.
 */
#include "accessibility/Dumps.h"

#include "core/VirtualTime.h"
#include "platform/sim/SimAccessibility.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::sim::SimAccessibility;
using platform::sim::SimNode;

class Dumps : public ::testing::Test
{
protected:
    VirtualTime m_time;
    SimAccessibility m_sim;
    platform::ScopedAccessibility m_scoped{m_sim};
    SimNode m_app = m_sim.addApplication(100);
    SimNode m_window = m_sim.addWindow(m_app, QRectF(0, 0, 100, 100), "Login");
};

TEST_F(Dumps, TheFocusDumpNamesTheFocusAndMasksPasswords)
{
    SimNode form = m_sim.addChild(m_window, "AXGroup", {{"AXRoleDescription", QString("group")}});
    // The secure subrole is what turns this ordinary text field into a password field; the role
    // stays AXTextField. The value is a recognisable word so that the last check can search the
    // whole dump for it.
    SimNode password = m_sim.addChild(form, "AXTextField",
                                      {{"AXSubrole", QString("AXSecureTextField")},
                                       {"AXValue", QString("hunter2")},
                                       {"AXSelectedTextRange", platform::AXRange{7, 0}}});
    m_sim.setSettable(password, "AXValue");
    m_sim.setFocus(password);
    const QStringList lines = AX::dumpFocus(100).split('\n');
    ASSERT_GE(lines.size(), 5);
    EXPECT_EQ(lines[0], "app focused err: 0");
    EXPECT_EQ(lines[1], "[0] role=AXTextField subrole=AXSecureTextField desc=-");
    EXPECT_EQ(lines[3], "    settable=AXValue");
    EXPECT_EQ(lines[4], QString::fromUtf8("    value=••• range={7, 0}"));
    // The chain goes from the focused element outward, with a rising index, so the enclosing form
    // is [1]. Missing attributes print as "-".
    EXPECT_EQ(lines[5], "[1] role=AXGroup subrole=- desc=group");
    EXPECT_FALSE(lines.join('\n').contains("hunter2"));
}

TEST_F(Dumps, WithoutAFocusTheFocusedWindowsTreeIsDumped)
{
    m_sim.addChild(m_window, "AXButton", {{"AXTitle", QString("OK")}});
    // Nothing was focused, so the first line carries the noValue error and the tree follows. The
    // number is taken from the enum, which keeps the test independent of its value. Each depth
    // adds two spaces of indentation.
    const QStringList lines = AX::dumpFocus(100).split('\n');
    EXPECT_EQ(lines,
              (QStringList{"app focused err: " + QString::number(int(platform::AXError::noValue)),
                           "AXWindow/- \"Login\"", "  AXButton/- \"OK\""}));
}

TEST_F(Dumps, TheTreeDumpStopsAtThreeHundredLines)
{
    // The window and its 500 children would give 501 lines. The limit of 300 includes the window's
    // own line.
    for (int i = 0; i < 500; ++i)
        m_sim.addChild(m_window, "AXStaticText");
    QStringList lines;
    AX::dumpTree(m_sim.handle(m_window), 0, lines);
    EXPECT_EQ(lines.size(), 300);
}

TEST_F(Dumps, TheWindowDumpListsInputsWithTheirTrailAndControlsOnce)
{
    SimNode page = m_sim.addChild(m_window, "AXWebArea", {{"AXTitle", QString("Page")}});
    SimNode editor = m_sim.addChild(page, "AXGroup");
    // The editor names itself as its editable ancestor and the inner group names the editor too.
    // Both are thus editable, but only the editor, the root of the region, may be listed as an
    // input.
    m_sim.setAttribute(editor, AX::editableAncestorAttribute(), m_sim.handle(editor));
    SimNode inner = m_sim.addChild(editor, "AXGroup");
    m_sim.setAttribute(inner, AX::editableAncestorAttribute(), m_sim.handle(editor));
    m_sim.addChild(page, "AXButton", {{"AXTitle", QString("Send")}});
    m_sim.addChild(page, "AXButton", {{"AXTitle", QString("Send")}});
    const QStringList lines = AX::dumpWindows(100).split('\n');
    // The trail runs from the nearest ancestor outward. The two equal Send buttons appear once
    // among the controls but both count as visited: window, page, editor, inner group and two
    // buttons make 6.
    EXPECT_EQ(lines, (QStringList{"== window Login", "AXGroup ",
                                  QString::fromUtf8("    ← AXWebArea[Page] ← AXWindow[Login]"),
                                  "controls: Button:Send", "visited 6"}));
}

TEST_F(Dumps, TheFocusedElementOnOneLine)
{
    // Has to run before the first setFocus below, while the application still has no focused
    // element.
    EXPECT_EQ(AX::describeFocusedElement(100), "no focused element");
    // A mix of values to keep and to drop: the 100-letter help text and the selection range must
    // vanish, while the number, the role and the two-line value stay.
    SimNode field = m_sim.addChild(m_window, "AXTextArea",
                                   {{"AXValue", QString("first\nsecond")},
                                    {"AXHelp", QString(100, 'h')},
                                    {"AXSelectedTextRange", platform::AXRange{2, 0}},
                                    {"AXNumberOfCharacters", qint64(12)}});
    m_sim.setFrame(field, QRectF(0, 0, 50, 20));
    m_sim.setFocus(field);
    // Sorted names; elements, long values and geometry left out; line ends become spaces.
    EXPECT_EQ(AX::describeFocusedElement(100),
              "[focused] AXNumberOfCharacters=12 | AXRole=AXTextArea | AXValue=first second");

    SimNode password = m_sim.addChild(
        m_window, "AXTextField",
        {{"AXSubrole", QString("AXSecureTextField")}, {"AXValue", QString("hunter2")}});
    m_sim.setFocus(password);
    EXPECT_EQ(AX::describeFocusedElement(100),
              QString::fromUtf8("[focused] AXRole=AXTextField | AXSubrole=AXSecureTextField | "
                                "AXValue=•••"));
}

} // namespace
} // namespace quillon
