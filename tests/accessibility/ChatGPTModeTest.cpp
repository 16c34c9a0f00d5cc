/*
 * Drives readChatGPTMode against a simulated accessibility tree and checks whether it answers
 * work, chat or nothing, together with its reason, marks and counters. The fixture supplies one
 * application with one window; a test adds controls, sets or leaves out the focus, and reads, so
 * the answer depends on what the tree holds at that moment. The tests fix the order of evidence:
 * trust first, then the focused field's placeholder, then the controls met while walking outward,
 * or down from the window when nothing has focus. Budget and time limit are tested with many
 * siblings and with latency charged to a virtual clock.
 */
#include "accessibility/ChatGPTMode.h"

#include "core/VirtualTime.h"
#include "platform/sim/SimAccessibility.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::sim::SimAccessibility;
using platform::sim::SimNode;

constexpr qint64 kAssistant = 400;

// The assistant's window: a sidebar and a main pane whose composer group holds the focused field.
class ChatGPTModeReading : public testing::Test
{
public: // the case table's builders reach in
    VirtualTime time;
    SimAccessibility sim;
    // Declared after sim because it takes sim in its constructor. Members are destroyed in reverse
    // order, so sim outlives this scope, and the nodes below need sim to exist as well.
    platform::ScopedAccessibility scoped{sim};
    SimNode app = sim.addApplication(kAssistant);
    SimNode window = sim.addWindow(app, QRectF(0, 0, 900, 700));
    // The sidebar is added before the pane, so it is the window's first child. The table test
    // keeps this order when it rebuilds both.
    SimNode sidebar = sim.addChild(window, "AXGroup");
    SimNode pane = sim.addChild(window, "AXGroup");
    SimNode composer = sim.addChild(pane, "AXGroup");
    SimNode field = sim.addChild(composer, "AXTextArea");

    // Without a value the node gets no AXValue at all, as for buttons and pop-ups. A check box
    // passes 0 or 1, so "off" stays distinct from "has no state".
    SimNode control(const SimNode& parent, const QString& role, const QString& title,
                    std::optional<qint64> value = std::nullopt)
    {
        SimNode node = sim.addChild(parent, role, {{"AXTitle", title}});
        if (value)
            sim.setAttribute(node, "AXValue", *value);
        return node;
    }
    AX::ChatGPTModeRead quickRead()
    {
        return AX::readChatGPTMode(kAssistant, AX::kChatGPTQuickBudget, AX::kChatGPTQuickSeconds);
    }
};

// The first placeholder has the word only in capitals and the second only inside "coworker", yet
// both must answer work: case is ignored and the letters may stand within a longer word.
TEST_F(ChatGPTModeReading, TheFocusedFieldsOwnWordsComeFirst)
{
    for (const char* placeholder : {"Ask for WORK to be done", "Message your coworker"}) {
        SCOPED_TRACE(placeholder);
        sim.setAttribute(field, "AXPlaceholderValue", QString(placeholder));
        sim.setFocus(field);
        // A checked chat box nearby is not even looked at.
        control(composer, "AXCheckBox", "Chat", 1);
        const AX::ChatGPTModeRead read = quickRead();
        EXPECT_EQ(read.work, true);
        EXPECT_EQ(read.reason, "hint_word");
        // Zero elements seen shows that the placeholder decided before any walking began. Had the
        // walk run, the checked box would have been counted and would have argued for chat.
        EXPECT_EQ(read.seen, 0);
        EXPECT_EQ(read.hint, QString(placeholder).toLower());
    }
}

TEST_F(ChatGPTModeReading, WhatTheWalkFinds)
{
    struct Case
    {
        const char* label;
        std::function<void(ChatGPTModeReading&)> build;
        // Three states: true is work, false is chat, and nullopt means the read found nothing to
        // decide on. Comparing the whole optional keeps "chat" apart from "unknown".
        std::optional<bool> work;
        QString reason;
        // The evidence in the order found, with the role's AX prefix dropped and "(on)" added for
        // a checked box. An unchecked box leaves no mark.
        QStringList marks;
    };
    const Case cases[] = {
        {"a checked chat box beside the field",
         [](auto& t) { t.control(t.composer, "AXCheckBox", "Chat", 1); },
         false,
         "chat_checked",
         {"CheckBox:Chat(on)"}},
        {"an unchecked chat box says nothing",
         [](auto& t) { t.control(t.composer, "AXCheckBox", "Chat", 0); },
         std::nullopt,
         "nothing",
         {}},
        {"a checked work box one level up",
         [](auto& t) { t.control(t.pane, "AXCheckBox", "Work", 1); },
         true,
         "work_checked",
         {"CheckBox:Work(on)"}},
        {"the mode pop-up",
         [](auto& t) { t.control(t.sidebar, "AXPopUpButton", "Codex mode"); },
         true,
         "codex_mode",
         {"PopUpButton:Codex mode"}},
        {"a work-only control, tree exhausted",
         [](auto& t) { t.control(t.sidebar, "AXButton", "Choose project"); },
         true,
         "work_control",
         {"Button:Choose project"}},
        {"a checked work box inside a long list is not seen",
         [](auto& t) {
             // Twelve children make the list too long to enter, so none of the twelve checked
             // boxes may count. The next case keeps the same shape with eight children and expects
             // the opposite.
             const SimNode list = t.sim.addChild(t.pane, "AXList");
             for (int message = 0; message < 12; ++message)
                 t.control(t.sim.addChild(list, "AXGroup"), "AXCheckBox", "Work", 1);
         },
         std::nullopt,
         "nothing",
         {}},
        {"inside a list of eight it is",
         [](auto& t) {
             // Seven empty groups plus the one holding the box make eight children, which is still
             // short enough to be searched. The box sits in the last group, so the walk has to get
             // through the whole list.
             const SimNode list = t.sim.addChild(t.pane, "AXList");
             for (int message = 0; message < 7; ++message)
                 t.sim.addChild(list, "AXGroup");
             t.control(t.sim.addChild(list, "AXGroup"), "AXCheckBox", "Work", 1);
         },
         true,
         "work_checked",
         {"CheckBox:Work(on)"}},
        {"an article is skipped",
         [](auto& t) {
             // The group is an ordinary AXGroup by role; the subrole alone makes the walk leave it
             // out, together with the checked box inside.
             const SimNode article = t.sim.addChild(t.pane, "AXGroup");
             t.sim.setAttribute(article, "AXSubrole", QString("AXDocumentArticle"));
             t.control(article, "AXCheckBox", "Chat", 1);
         },
         std::nullopt,
         "nothing",
         {}},
        {"navigation comes last: the nearer chat box wins over it",
         [](auto& t) {
             // Navigation is the sidebar's first child, so plain tree order would meet the Work
             // box before the Chat box. The answer chat, with a single mark, proves that
             // navigation is put off until the rest has been tried.
             const SimNode navigation = t.sim.addChild(t.sidebar, "AXGroup");
             t.sim.setAttribute(navigation, "AXSubrole", QString("AXLandmarkNavigation"));
             t.control(navigation, "AXCheckBox", "Work", 1);
             t.control(t.sidebar, "AXCheckBox", "Chat", 1);
         },
         false,
         "chat_checked",
         {"CheckBox:Chat(on)"}},
        {"navigation is still walked at the end",
         [](auto& t) {
             const SimNode navigation = t.sim.addChild(t.sidebar, "AXGroup");
             t.sim.setAttribute(navigation, "AXSubrole", QString("AXLandmarkNavigation"));
             t.control(navigation, "AXCheckBox", "Work", 1);
         },
         true,
         "work_checked",
         {"CheckBox:Work(on)"}},
        {"a control's title may be its description",
         [](auto& t) {
             // The box has no AXTitle, so its name has to come from AXDescription. The mark keeps
             // the lower-case spelling while the match with "Chat" ignores case.
             t.sim.addChild(t.composer, "AXCheckBox",
                            {{"AXDescription", QString("chat")}, {"AXValue", qint64(1)}});
         },
         false,
         "chat_checked",
         {"CheckBox:chat(on)"}},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        ChatGPTModeReading& fixture = *this;
        // Both halves are replaced so that no control of an earlier case can answer for this one.
        // The old field goes with its pane, which is why the focus must be set again before each
        // read.
        sim.remove(pane);
        sim.remove(sidebar);
        sidebar = sim.addChild(window, "AXGroup");
        pane = sim.addChild(window, "AXGroup");
        composer = sim.addChild(pane, "AXGroup");
        field = sim.addChild(composer, "AXTextArea");
        sim.setFocus(field);
        each.build(fixture);
        const AX::ChatGPTModeRead read = quickRead();
        EXPECT_EQ(read.work, each.work);
        EXPECT_EQ(read.reason, each.reason);
        EXPECT_EQ(read.marks, each.marks);
    }
}

TEST_F(ChatGPTModeReading, ListsAndSkipsAreCounted)
{
    const SimNode list = sim.addChild(pane, "AXList");
    for (int message = 0; message < 12; ++message)
        sim.addChild(list, "AXGroup");
    sim.setFocus(field);
    const AX::ChatGPTModeRead read = quickRead();
    // The list is reported by its child count and marked as skipped. Its twelve groups stay out of
    // the seen counter, which would otherwise be at least 12.
    EXPECT_EQ(read.lists, QStringList{"List(12) skip"});
    EXPECT_EQ(read.skipped, 1);
    // The field, then composer's (none), pane's other child (the list, skipped), window's sidebar.
    EXPECT_EQ(read.seen, 2);
    // The levels are the field's three ancestors up to the window: composer, pane, window.
    EXPECT_EQ(read.levels, 3);
    EXPECT_EQ(read.focusRole, QString("AXTextArea"));
}

TEST_F(ChatGPTModeReading, TheBudgetAndTheTimeLimitBoundTheWholeRead)
{
    // Added before the 400 groups, so the walk meets the button while budget is left. A work-only
    // control is weak evidence: the read goes on looking for something stronger, and the reason
    // says "_budget" because it ran out before the tree did.
    control(sidebar, "AXButton", "Choose project");
    for (int index = 0; index < 400; ++index)
        sim.addChild(sidebar, "AXGroup");
    sim.setFocus(field);
    AX::ChatGPTModeRead read = quickRead();
    EXPECT_EQ(read.work, true);
    EXPECT_EQ(read.reason, "work_control_budget");
    EXPECT_EQ(read.seen, AX::kChatGPTQuickBudget);

    // Without the work-only control the same exhausted budget decides nothing.
    sim.remove(sim.nodeOf(AX::elementsAttribute(sim.handle(sidebar), "AXChildren").front()));
    // The front child just removed was the button, since it was added first. Only empty groups
    // remain, and running out of budget without evidence must give no answer, not chat.
    read = quickRead();
    EXPECT_EQ(read.work, std::nullopt);
    EXPECT_EQ(read.reason, "budget");

    // 10 ms per element: the 0.15 s are gone long before the budget.
    sim.setApplicationLatency(kAssistant, 0.01);
    // Taken from the virtual clock, which the simulated latency moves forward. At 0.01 s per
    // element the 0.15 s limit is used up after about 15 elements, hence the bound of 20 below.
    const double start = time.now();
    read = quickRead();
    EXPECT_EQ(read.reason, "budget");
    EXPECT_LT(read.seen, 20);
    EXPECT_LE(time.now() - start, 0.15 + 0.1);
    // Only the read moves the clock between start and this line, so its own duration must match
    // almost exactly, once seconds are turned into milliseconds.
    EXPECT_NEAR(read.ms, (time.now() - start) * 1000, 1e-6);
}

TEST_F(ChatGPTModeReading, WithoutFocusOrWindowOrTrust)
{
    // No focused element: the focused window is walked, descending.
    control(pane, "AXCheckBox", "Chat", 1);
    // The fixture creates the field but never focuses it, so this read has no starting element and
    // reports no focus role.
    AX::ChatGPTModeRead read = quickRead();
    EXPECT_EQ(read.reason, "chat_checked");
    EXPECT_EQ(read.focusRole, std::nullopt);

    sim.remove(window);
    read = quickRead();
    EXPECT_EQ(read.work, std::nullopt);
    EXPECT_EQ(read.reason, "no_window");

    // The window is still gone here, yet the reason changes from no_window to untrusted: trust is
    // checked before anything is looked up.
    sim.setTrusted(false);
    read = quickRead();
    EXPECT_EQ(read.work, std::nullopt);
    EXPECT_EQ(read.reason, "untrusted");
    EXPECT_EQ(read.seen, 0);
}

TEST_F(ChatGPTModeReading, TheDescriptionShowsEveryField)
{
    AX::ChatGPTModeRead read;
    read.work = false;
    read.reason = "chat_checked";
    // 45 letters against the 40 expected below: the description cuts the hint, while the field
    // itself keeps its full length.
    read.hint = QString(45, 'a');
    read.focusRole = "AXTextArea";
    read.levels = 2;
    read.seen = 7;
    read.skipped = 1;
    read.lists = {"List(12) skip", "Outline(3) look"};
    read.later = 1;
    read.marks = {"CheckBox:Chat(on)"};
    // Printed as whole milliseconds, rounded and not cut off: 12.6 becomes 13.
    read.ms = 12.6;
    EXPECT_EQ(read.description(),
              "work=chat reason=chat_checked hint=\"" + QString(40, 'a') +
                  "\" focus=AXTextArea levels=2 seen=7 skipped=1 lists=[List(12) skip, Outline(3) "
                  "look] later=1 marks=[CheckBox:Chat(on)] 13ms");
    // A default read already says untrusted. Missing values have their own spellings: "nil" for an
    // undecided mode and "-" for no focus role.
    EXPECT_EQ(AX::ChatGPTModeRead{}.description(),
              "work=nil reason=untrusted hint=\"\" focus=- levels=0 seen=0 skipped=0 lists=[] "
              "later=0 marks=[] 0ms");
}

} // namespace
} // namespace quillon
