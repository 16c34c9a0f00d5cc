/*
 * Reads the text around the caret of a focused simulated field and tests when that text is merely
 * a placeholder. insertionContext finds the field through the focus, cuts the text on both sides
 * of the selection, and on request empties both when the value proves to be the placeholder. That
 * judgement takes cheap evidence first and falls back on placeholderWalk, a search through the
 * field's descendants with limits on depth, elements and time. Recorded reads and time-outs are
 * checked too, because a protected value must stay unread and a handle must get its old time-out
 * back.
 */
#include "accessibility/InsertionContext.h"
#include "accessibility/FieldText.h"
#include "accessibility/PlaceholderDetection.h"

#include "core/VirtualTime.h"
#include "platform/sim/SimAccessibility.h"
#include "services/RecordingDiag.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::AXError;
using platform::AXRange;
using platform::sim::SimAccessibility;
using platform::sim::SimNode;

class FieldReading : public testing::Test
{
protected:
    VirtualTime m_time;
    SimAccessibility m_sim;
    platform::ScopedAccessibility m_scoped{m_sim};
    SimNode m_app = m_sim.addApplication(100);
    SimNode m_window = m_sim.addWindow(m_app, QRectF(0, 0, 800, 600));

    SimNode focusedField(const QString& value, AXRange selection,
                         const QString& role = "AXTextArea")
    {
        SimNode field = m_sim.addChild(m_window, role,
                                       {{"AXValue", value},
                                        {"AXSelectedTextRange", selection},
                                        {"AXNumberOfCharacters", qint64(value.size())}});
        m_sim.setFocus(field);
        return field;
    }
};

TEST_F(FieldReading, TheContextIsCutInUtf16Units)
{
    struct Case
    {
        const char* label;
        QString value;
        AXRange selection;
        qint64 before;
        qint64 after;
        QString expectedBefore;
        QString expectedAfter;
        QString expectedRawBefore;
    };
    // Takes two UTF-16 units, so the value with a before and b after it has 4, and the caret at 4
    // is its end. A limit of 2 takes the b and the low half of the pair, which is what right(1)
    // picks out.
    const QString emoji = QString::fromUtf8("😀");
    // For {4, 3} in "one two three" the selected "two" is dropped, leaving "one " and " three".
    // For {10, 5} in "abc" the caret moves back to 3, a limit of 2 gives "bc", and nothing is left
    // after it.
    const Case cases[] = {
        {"caret at the start", "hello", {0, 0}, 10, 10, "", "hello", ""},
        {"selection is in neither", "one two three", {4, 3}, 100, 100, "one ", " three", "one "},
        {"limits 0 and 0", "hello", {2, 0}, 0, 0, "", "", ""},
        {"a limit inside a surrogate pair cuts it",
         "a" + emoji + "b",
         {4, 0},
         2,
         0,
         emoji.right(1) + "b",
         "",
         emoji.right(1) + "b"},
        {"a caret past the end is clamped", "abc", {10, 5}, 2, 2, "bc", "", "bc"},
        {"zero-width kept only in the raw text",
         QString::fromUtf16(u"ab\u200B"),
         {3, 0},
         10,
         0,
         "ab",
         "",
         QString::fromUtf16(u"ab\u200B")},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        focusedField(each.value, each.selection);
        const auto context = AX::insertionContext(each.before, each.after);
        ASSERT_TRUE(context);
        EXPECT_EQ(context->before, each.expectedBefore);
        EXPECT_EQ(context->after, each.expectedAfter);
        EXPECT_EQ(context->rawBefore, each.expectedRawBefore);
        EXPECT_EQ(context->value, each.value);
        EXPECT_TRUE(context->element);
    }
}

TEST_F(FieldReading, SecureAndProtectedFieldsGiveNoContextAndNoText)
{
    SimNode secure = focusedField("secret", {6, 0}, "AXSecureTextField");
    EXPECT_FALSE(AX::insertionContext(100, 100));
    // fieldText gets the element directly and not through the focus, so it has to refuse secure
    // and protected fields on its own.
    EXPECT_FALSE(AX::fieldText(m_sim.handle(secure), 1000));

    SimNode subrole = focusedField("secret", {6, 0}, "AXTextField");
    m_sim.setAttribute(subrole, "AXSubrole", QString("AXSecureTextField"));
    EXPECT_FALSE(AX::insertionContext(100, 100));

    SimNode guarded = focusedField("otp", {3, 0});
    m_sim.setAttribute(guarded, AX::protectedContentAttribute(), true);
    EXPECT_FALSE(AX::insertionContext(100, 100));
    EXPECT_FALSE(AX::fieldText(m_sim.handle(guarded), 1000));
    // None of them had its value read.
    for (const SimNode& node : {secure, guarded})
        EXPECT_EQ(m_sim.reads(node, "AXValue"), 0);
}

TEST_F(FieldReading, FieldTextRefusesOverLongFieldsBeforeCopyingThem)
{
    SimNode field = focusedField(QString(20001, 'x'), {0, 0});
    // The field is one character over the limit, and the refusal comes without a read of the
    // value. With the limit at 20001 the same field is accepted, so the limit itself is included.
    EXPECT_FALSE(AX::fieldText(m_sim.handle(field), 20000, 0.1));
    EXPECT_EQ(m_sim.reads(field, "AXValue"), 0);
    EXPECT_EQ(AX::fieldText(m_sim.handle(field), 20001)->size(), 20001);
    // The given time-out bounded the reads and was put back afterwards.
    EXPECT_EQ(m_sim.calls().front().timeout, 0.1);
    // Keeps one handle to look at afterwards. The limit of 10 makes fieldText refuse, so the old
    // time-out of 0.3 has to come back on the early way out as well.
    AX::AXElement handle = m_sim.handle(field);
    AX::fieldText(handle, 10, 0.5);
    EXPECT_EQ(handle.messagingTimeout(), 0.3);
}

TEST_F(FieldReading, AFieldShowingOnlyItsPlaceholderCountsAsEmpty)
{
    SimNode field = focusedField("Message #general", {0, 0});
    m_sim.setAttribute(field, "AXPlaceholderValue", QString("Message #general"));
    RecordingDiag diag;
    // The value equals the placeholder attribute, so the question is settled without a walk and
    // the diagnostics say skipped. Both sides of the context are emptied, while value keeps what
    // the field really holds.
    const auto context = AX::insertionContext(4000, 4000, AX::PlaceholderCheck::check, &diag);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->before, "");
    EXPECT_EQ(context->after, "");
    EXPECT_EQ(context->value, "Message #general");
    const JsonObject values = diag.lockedSnapshot();
    EXPECT_EQ(values.value("paste_placeholder_walk").toString(), "skipped");
    EXPECT_EQ(values.value("paste_placeholder_walk_ms").toInteger(), 0);
    EXPECT_EQ(values.value("paste_placeholder_only").toBool(), true);
}

TEST_F(FieldReading, TheWalkRunsOnlyWhenTheCheapEvidenceDoesNotDecide)
{
    // An editor-kit field: its placeholder on the first line, the caret in the empty line below.
    SimNode field = focusedField("Say something\n", {14, 0});
    // No placeholder attribute is set, so the cheap comparison cannot answer. The value is 13
    // characters and a line break, which puts caret 14 on the second line, and there the walk has
    // to confirm that the first line is a placeholder.
    m_sim.setAttribute(field, AX::classListAttribute(), QStringList{"editor-kit-container"});
    SimNode line = m_sim.addChild(field, "AXGroup");
    m_sim.addChild(line, "AXStaticText", {{"AXValue", QString("Say something")}});
    SimNode empty = m_sim.addChild(field, "AXStaticText", {{"AXValue", QString()}});
    m_sim.setAttribute(empty, AX::editableAncestorAttribute(), m_sim.handle(field));
    m_time.advance(1);
    RecordingDiag diag;
    const auto context = AX::insertionContext(4000, 4000, AX::PlaceholderCheck::check, &diag);
    ASSERT_TRUE(context);
    EXPECT_EQ(context->before, "");
    const JsonObject values = diag.lockedSnapshot();
    EXPECT_EQ(values.value("paste_placeholder_walk").toString(), "finished");
    EXPECT_EQ(values.value("paste_placeholder_only").toBool(), true);
}

TEST_F(FieldReading, PlaceholderWalkOutcomes)
{
    // depth is the level of the texts below the field: 1 puts them directly under it, 2 puts one
    // group between. The placeholder class goes on their parent and not on the texts, so the walk
    // has to carry it down to the entry.
    auto fieldWith = [&](int depth, int breadth, bool placeholderClass) {
        SimNode field = m_sim.addChild(m_window, "AXTextArea");
        SimNode parent = field;
        for (int level = 1; level < depth; ++level)
            parent = m_sim.addChild(parent, "AXGroup");
        if (placeholderClass)
            m_sim.setAttribute(parent, AX::classListAttribute(), QStringList{"placeholder"});
        for (int i = 0; i < breadth; ++i)
            m_sim.addChild(parent, "AXStaticText", {{"AXValue", QString("Ask anything")}});
        return field;
    };
    struct Case
    {
        const char* label;
        int depth;
        int breadth;
        QString expectedLabel;
        std::size_t expectedEntries;
    };
    // Running out of elements is reported as timeout although no latency is set, and the entries
    // found so far are given up. Texts out of reach end like a field with no children, as error.
    const Case cases[] = {
        {"one placeholder text", 2, 1, "finished", 1},
        {"no children", 1, 0, "error", 0},
        {"fifty descendants run out of elements", 1, 50, "timeout", 0},
        {"texts below depth three are not reached", 4, 1, "error", 0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        AX::AXElement field = m_sim.handle(fieldWith(each.depth, each.breadth, each.depth == 2));
        const AX::PlaceholderWalk walk = AX::placeholderWalk(field);
        EXPECT_EQ(walk.label, each.expectedLabel);
        EXPECT_EQ(walk.entries ? walk.entries->size() : 0u, each.expectedEntries);
        if (walk.entries) {
            EXPECT_EQ(walk.entries->front(),
                      (AX::PlaceholderWalkEntry{"Ask anything", false, true}));
        }
        EXPECT_EQ(field.messagingTimeout(), 0.3);
    }
}

TEST_F(FieldReading, ASlowFieldEndsTheWalkWithinItsBudget)
{
    SimNode field = m_sim.addChild(m_window, "AXTextArea");
    for (int i = 0; i < 3; ++i)
        m_sim.addChild(field, "AXStaticText", {{"AXValue", QString("x")}});
    m_sim.setApplicationLatency(100, 0.05);
    const double start = m_time.now();
    EXPECT_EQ(AX::placeholderWalk(m_sim.handle(field)).label, "timeout");
    // Two calls at 0.05 s use up 0.10 of the 0.12 s, and a third at full length would end at 0.15,
    // so the walk has to stop or shorten it. The 1e-9 absorbs rounding in the sums.
    EXPECT_LE(m_time.now() - start, 0.12 + 1e-9);
}

TEST(PlaceholderDetection, Cases)
{
    using AX::PlaceholderWalkEntry;
    struct Case
    {
        const char* label;
        QString value;
        qint64 caret;
        std::optional<QString> placeholder;
        QStringList classes;
        std::optional<QString> description;
        std::optional<std::vector<PlaceholderWalkEntry>> walk;
        bool expected;
        int expectedWalks;
    };
    const std::vector<PlaceholderWalkEntry> editorKitWalk = {{"Say something", false, false},
                                                             {"", true, false}};
    // " Ask " matches "Ask" once trimmed, so no walk is needed, while 301 equal characters are
    // refused for their length. "Reply…" passes when the walk finds the marked text alone and
    // fails with an unmarked "hi" beside it. In "Say something\n" caret 14 is past the break and
    // goes to the walk; caret 3 is still on the first line, which rules a placeholder out without
    // one.
    const Case cases[] = {
        {"value equals the placeholder", " Ask ", 0, "Ask", {}, {}, {}, true, 0},
        {"too long", QString(301, 'a'), 0, QString(301, 'a'), {}, {}, {}, false, 0},
        {"ProseMirror drawn placeholder",
         "Reply…",
         0,
         {},
         {"ProseMirror"},
         "Reply",
         std::vector<PlaceholderWalkEntry>{{"Reply…", false, true}},
         true,
         1},
        {"ProseMirror with real text beside",
         "Reply… hi",
         0,
         {},
         {"ProseMirror"},
         "Reply",
         std::vector<PlaceholderWalkEntry>{{"Reply…", false, true}, {"hi", false, false}},
         false,
         1},
        {"editor-kit first line, caret below",
         "Say something\n",
         14,
         {},
         {"editor-kit-container"},
         {},
         editorKitWalk,
         true,
         1},
        {"caret on the first line",
         "Say something\n",
         3,
         {},
         {"editor-kit-container"},
         {},
         editorKitWalk,
         false,
         0},
        {"a mention is real text",
         "@Anna\n",
         6,
         {},
         {"editor-kit-container"},
         {},
         editorKitWalk,
         false,
         0},
        {"no line break", "Say something", 13, {}, {}, {}, editorKitWalk, false, 0},
        {"text after the first line",
         "Say something\nmore",
         18,
         {},
         {},
         {},
         editorKitWalk,
         false,
         0},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        int walks = 0;
        AX::PlaceholderEvidence evidence;
        // Evidence is passed as functions so that isPlaceholderOnly can fetch what it needs and
        // leave the rest; the counter shows whether it asked for the walk.
        evidence.walk = [&] {
            ++walks;
            return each.walk;
        };
        evidence.classes = [&] { return each.classes; };
        evidence.description = [&] { return each.description; };
        EXPECT_EQ(AX::isPlaceholderOnly(each.value, each.caret, each.placeholder, evidence),
                  each.expected);
        EXPECT_EQ(walks, each.expectedWalks);
    }
}

} // namespace
} // namespace quillon
