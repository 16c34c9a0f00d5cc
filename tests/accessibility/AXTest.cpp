/*
 * Checks the accessibility helpers and the simulated tree they read from, without a real desktop.
 * The fixture installs the simulation for the length of a test and builds application 100 with one
 * window and one text field; tests then script delays, errors, frames or focus and read through AX
 * or the simulation directly. Slow calls advance virtual time, so elapsed seconds can be compared
 * exactly, and the recorded calls show how often the tree was asked.
 */
#include "accessibility/AX.h"

#include "core/Text.h"
#include "core/VirtualTime.h"
#include "platform/sim/SimAccessibility.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::AXError;
using platform::AXValue;
using platform::sim::SimAccessibility;
using platform::sim::SimAXNode;
using platform::sim::SimNode;

class AXAccess : public testing::Test
{
protected:
    VirtualTime m_time;
    SimAccessibility m_sim;
    // Declared after m_sim so that it is destroyed first, while the simulation it refers to still
    // exists. The nodes below also need m_sim to be built already.
    platform::ScopedAccessibility m_scoped{m_sim};
    SimNode m_app = m_sim.addApplication(100);
    SimNode m_window = m_sim.addWindow(m_app, QRectF(0, 0, 800, 600), "Main");
    SimNode m_field = m_sim.addChild(m_window, "AXTextField",
                                     {{"AXValue", QString("hello")}, {"AXTitle", QString()}});
};

TEST_F(AXAccess, ACallSlowerThanItsHandlesTimeoutCostsExactlyTheTimeout)
{
    m_sim.setLatency(m_field, 5.0);
    AX::AXElement handle = m_sim.handle(m_field);
    // Without its own time-out a handle inherits the system-wide 0.3 s.
    const double start = m_time.now();
    // The node needs 5 s but the caller gives up after 0.3 s, and the clock moves by those 0.3 s
    // only.
    EXPECT_EQ(m_sim.copyAttribute(handle, "AXValue").error, AXError::cannotComplete);
    EXPECT_DOUBLE_EQ(m_time.now() - start, 0.3);

    handle.setMessagingTimeout(1.0);
    EXPECT_EQ(m_sim.copyAttribute(handle, "AXValue").error, AXError::cannotComplete);
    // The elapsed time adds up over the calls: 0.3 + 1.0 = 1.3.
    EXPECT_DOUBLE_EQ(m_time.now() - start, 1.3);

    // A call within its time-out costs its latency and answers.
    handle.setMessagingTimeout(6.0);
    EXPECT_TRUE(m_sim.copyAttribute(handle, "AXValue").ok());
    // This time the full 5 s latency is paid, not the 6 s limit: 1.3 + 5.0 = 6.3.
    EXPECT_DOUBLE_EQ(m_time.now() - start, 6.3);
}

TEST_F(AXAccess, HandlesShareTheirTimeoutWithCopiesOnly)
{
    AX::AXElement first = m_sim.handle(m_field);
    AX::AXElement copy = first;
    // Set after the copy was made, so the copy can only see it through shared state.
    first.setMessagingTimeout(0.1);
    EXPECT_EQ(copy.messagingTimeout(), 0.1);
    // Another handle on the same element is equal but has no time-out of its own.
    const AX::AXElement other = m_sim.handle(m_field);
    EXPECT_EQ(other, first);
    EXPECT_FALSE(other.messagingTimeout());
    // Elements that come back from reads start without one.
    const auto children = AX::elementsAttribute(m_sim.handle(m_window), "AXChildren");
    ASSERT_EQ(children.size(), 1);
    EXPECT_FALSE(children[0].messagingTimeout());
}

TEST_F(AXAccess, BatchedReadsFallBackAndStopAfterTheFirstStall)
{
    // Each row scripts how the node answers a batched read of three names, then gives the number
    // of calls this may cost and whether values arrive.
    struct Case
    {
        const char* label;
        SimAXNode::BatchMode mode;
        AXError callError;
        double latency;
        // A fallback costs 4 calls, the batch plus one read for each of the three names. A stall
        // of 1.0 s exceeds the inherited 0.3 s and must end after the batch alone, as three more
        // reads could each stall too.
        int expectedCalls;
        bool valuesRead;
    };
    const Case cases[] = {
        {"per-slot answer", SimAXNode::BatchMode::perSlot, AXError::failure, 0, 1, true},
        {"call error falls back", SimAXNode::BatchMode::callError, AXError::failure, 0, 4, true},
        {"wrong count falls back", SimAXNode::BatchMode::wrongCount, AXError::failure, 0, 4, true},
        {"stalled call gives nils", SimAXNode::BatchMode::perSlot, AXError::failure, 1.0, 1, false},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        m_sim.setBatchMode(m_field, each.mode, each.callError);
        m_sim.setLatency(m_field, each.latency);
        // The call record is shared by all rows, so each starts from an empty one.
        m_sim.clearCalls();
        const auto read = AX::values(m_sim.handle(m_field), {"AXRole", "AXValue", "AXSubrole"});
        ASSERT_EQ(read.size(), 3u);
        EXPECT_EQ(int(m_sim.calls().size()), each.expectedCalls);
        EXPECT_EQ(AX::stringValue(read[0]).has_value(), each.valuesRead);
        // For the stalled row value_or turns the missing value into an empty string, which differs
        // from the field's "hello".
        EXPECT_EQ(AX::stringValue(read[1]).value_or(""), each.valuesRead ? "hello" : "");
        // The unsupported subrole is a slot no type test accepts, or nil after a fallback.
        EXPECT_FALSE(AX::stringValue(read[2]));
    }
}

TEST_F(AXAccess, TheFallbackStopsAtTheFirstStall)
{
    // A wrong count forces the fallback without delaying the batch itself, so the stall falls on a
    // single read.
    m_sim.setBatchMode(m_field, SimAXNode::BatchMode::wrongCount);
    // The first single read stalls: the remaining names are not asked.
    m_sim.setAttributeLatency(m_field, "AXRole", 1.0);
    m_sim.clearCalls();
    const auto read = AX::values(m_sim.handle(m_field), {"AXRole", "AXValue"});
    EXPECT_EQ(m_sim.calls().size(), 2u); // the batch and one single read
    // AXRole is missing because its read timed out, AXValue because it was never asked for.
    EXPECT_FALSE(read[0]);
    EXPECT_FALSE(read[1]);
}

TEST_F(AXAccess, PerSlotErrorsStayInTheirSlots)
{
    m_sim.setError(m_field, "AXValue", AXError::noValue);
    const platform::AXBatch batch =
        m_sim.copyAttributes(m_sim.handle(m_field), {"AXRole", "AXValue"});
    // The batch as a whole succeeds although one slot failed; the error is carried as that slot's
    // value, which keeps the positions in step with the requested names.
    ASSERT_EQ(batch.error, AXError::success);
    ASSERT_EQ(batch.values.size(), 2u);
    EXPECT_EQ(*platform::valueAs<AXError>(batch.values[1]), AXError::noValue);
}

TEST_F(AXAccess, StringReadsAcceptOnlyStrings)
{
    m_sim.setAttribute(m_field, "AXNumberOfCharacters", qint64(5));
    // A number is not converted to text.
    EXPECT_FALSE(AX::stringAttribute(m_sim.handle(m_field), "AXNumberOfCharacters"));
    // An empty title is a value, distinct from the missing AXHelp below, which yields nothing.
    EXPECT_EQ(AX::stringAttribute(m_sim.handle(m_field), "AXTitle"), QString(""));
    EXPECT_FALSE(AX::stringAttribute(m_sim.handle(m_field), "AXHelp"));
}

TEST_F(AXAccess, TheElementAtAPointIsTheDeepestInTheFrontWindow)
{
    // The field spans x 10 to 110 and y 10 to 30, so (20, 15) lies inside it and must win over the
    // window around it.
    m_sim.setFrame(m_field, QRectF(10, 10, 100, 20));
    SimNode other = m_sim.addApplication(200);
    SimNode front = m_sim.addWindow(other, QRectF(400, 0, 400, 600), "Front");
    SimNode button = m_sim.addChild(front, "AXButton");
    m_sim.setFrame(button, QRectF(420, 10, 50, 20));
    auto at = [&](QPointF point) {
        return m_sim.nodeOf(m_sim.elementAtPosition(m_sim.systemWide(), point).value);
    };
    EXPECT_EQ(at({20, 15}), m_field);
    EXPECT_EQ(at({430, 15}), button);
    // Both windows cover (600, 300), and no child does. The window added last is in front until
    // the other is raised.
    EXPECT_EQ(at({600, 300}), front);
    m_sim.raiseWindow(m_window);
    EXPECT_EQ(at({600, 300}), m_window);
    // Asked of one application, only its windows count.
    EXPECT_EQ(m_sim.nodeOf(m_sim.elementAtPosition(m_sim.application(200), {20, 15}).value),
              nullptr);
}

TEST_F(AXAccess, TheFocusedPageAddressIsTheOutermostWebArea)
{
    SimNode page = m_sim.addChild(m_window, "AXWebArea", {{"AXURL", QUrl("https://example.com/")}});
    SimNode frame = m_sim.addChild(page, "AXWebArea", {{"AXURL", QUrl("https://ads.example/")}});
    // An area without an address sits between the focus and the others, so the climb must neither
    // stop at it nor settle for the frame's address.
    SimNode unnamed = m_sim.addChild(frame, "AXWebArea");
    SimNode input = m_sim.addChild(unnamed, "AXTextField");
    m_sim.setFocus(input);
    EXPECT_EQ(AX::focusedWebAreaURL(), QUrl("https://example.com/"));

    // Without trust the answer must come before any call to the tree, which the empty call record
    // proves.
    m_sim.setTrusted(false);
    m_sim.clearCalls();
    EXPECT_FALSE(AX::focusedWebAreaURL());
    EXPECT_TRUE(m_sim.calls().empty());
}

TEST_F(AXAccess, TheWebAreaClimbStopsAfterEightyElements)
{
    SimNode page = m_sim.addChild(m_window, "AXWebArea", {{"AXURL", QUrl("https://example.com/")}});
    SimNode below = page;
    // The page is the 81st element up from the focus.
    for (int level = 0; level < 80; ++level)
        below = m_sim.addChild(below, "AXGroup");
    m_sim.setFocus(below);
    EXPECT_FALSE(AX::focusedWebAreaURL());
    // Counting the focused element as the first, the page was the 81st; moving the focus to its
    // parent makes it the 80th, just within the limit.
    m_sim.setFocus(m_sim.nodeOf(*AX::elementAttribute(m_sim.handle(below), "AXParent")));
    EXPECT_EQ(AX::focusedWebAreaURL(), QUrl("https://example.com/"));
}

TEST_F(AXAccess, ARemovedElementIsInvalid)
{
    // The handle is taken before the removal, since the point is that an existing handle turns
    // invalid.
    const AX::AXElement handle = m_sim.handle(m_field);
    m_sim.remove(m_field);
    EXPECT_EQ(m_sim.copyAttribute(handle, "AXRole").error, AXError::invalidElement);
    // No application 999 was added, and its handle fails with the same error on first use, not on
    // creation.
    EXPECT_EQ(m_sim.copyAttribute(m_sim.application(999), "AXRole").error, AXError::invalidElement);
}

TEST(AXText, ZeroWidthCharactersAreStripped)
{
    // U+200B, U+FEFF and U+2060 go, while U+200C stays: the zero-width non-joiner affects how some
    // scripts are written, so it belongs to the text.
    EXPECT_EQ(text::stripZeroWidth(QString::fromUtf16(u"a\u200Bb\uFEFFc\u2060d\u200Ce")),
              QString::fromUtf16(u"abcd\u200Ce"));
}

} // namespace
} // namespace quillon
