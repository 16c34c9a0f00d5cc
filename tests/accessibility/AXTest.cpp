#include "accessibility/AX.h"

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
    VirtualTime time;
    SimAccessibility sim;
    platform::ScopedAccessibility scoped{sim};
    SimNode app = sim.addApplication(100);
    SimNode window = sim.addWindow(app, QRectF(0, 0, 800, 600), "Main");
    SimNode field = sim.addChild(window, "AXTextField",
                                 {{"AXValue", QString("hello")}, {"AXTitle", QString()}});
};

TEST_F(AXAccess, ACallSlowerThanItsHandlesTimeoutCostsExactlyTheTimeout)
{
    sim.setLatency(field, 5.0);
    AX::AXElement handle = sim.handle(field);
    // Without its own time-out a handle inherits the system-wide 0.3 s.
    const double start = time.now();
    EXPECT_EQ(sim.copyAttribute(handle, "AXValue").error, AXError::cannotComplete);
    EXPECT_DOUBLE_EQ(time.now() - start, 0.3);

    handle.setMessagingTimeout(1.0);
    EXPECT_EQ(sim.copyAttribute(handle, "AXValue").error, AXError::cannotComplete);
    EXPECT_DOUBLE_EQ(time.now() - start, 1.3);

    // A call within its time-out costs its latency and answers.
    handle.setMessagingTimeout(6.0);
    EXPECT_TRUE(sim.copyAttribute(handle, "AXValue").ok());
    EXPECT_DOUBLE_EQ(time.now() - start, 6.3);
}

TEST_F(AXAccess, HandlesShareTheirTimeoutWithCopiesOnly)
{
    AX::AXElement first = sim.handle(field);
    AX::AXElement copy = first;
    first.setMessagingTimeout(0.1);
    EXPECT_EQ(copy.messagingTimeout(), 0.1);
    // Another handle on the same element is equal but has no time-out of its own.
    const AX::AXElement other = sim.handle(field);
    EXPECT_EQ(other, first);
    EXPECT_FALSE(other.messagingTimeout());
    // Elements that come back from reads start without one.
    const auto children = AX::elementsAttribute(sim.handle(window), "AXChildren");
    ASSERT_EQ(children.size(), 1);
    EXPECT_FALSE(children[0].messagingTimeout());
}

TEST_F(AXAccess, BatchedReadsFallBackAndStopAfterTheFirstStall)
{
    struct Case
    {
        const char* label;
        SimAXNode::BatchMode mode;
        AXError callError;
        double latency;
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
        sim.setBatchMode(field, each.mode, each.callError);
        sim.setLatency(field, each.latency);
        sim.clearCalls();
        const auto read = AX::values(sim.handle(field), {"AXRole", "AXValue", "AXSubrole"});
        ASSERT_EQ(read.size(), 3u);
        EXPECT_EQ(int(sim.calls().size()), each.expectedCalls);
        EXPECT_EQ(AX::stringValue(read[0]).has_value(), each.valuesRead);
        EXPECT_EQ(AX::stringValue(read[1]).value_or(""), each.valuesRead ? "hello" : "");
        // The unsupported subrole is a slot no type test accepts, or nil after a fallback.
        EXPECT_FALSE(AX::stringValue(read[2]));
    }
}

TEST_F(AXAccess, TheFallbackStopsAtTheFirstStall)
{
    sim.setBatchMode(field, SimAXNode::BatchMode::wrongCount);
    // The first single read stalls: the remaining names are not asked.
    sim.setAttributeLatency(field, "AXRole", 1.0);
    sim.clearCalls();
    const auto read = AX::values(sim.handle(field), {"AXRole", "AXValue"});
    EXPECT_EQ(sim.calls().size(), 2u); // the batch and one single read
    EXPECT_FALSE(read[0]);
    EXPECT_FALSE(read[1]);
}

TEST_F(AXAccess, PerSlotErrorsStayInTheirSlots)
{
    sim.setError(field, "AXValue", AXError::noValue);
    const platform::AXBatch batch = sim.copyAttributes(sim.handle(field), {"AXRole", "AXValue"});
    ASSERT_EQ(batch.error, AXError::success);
    ASSERT_EQ(batch.values.size(), 2u);
    EXPECT_EQ(*platform::valueAs<AXError>(batch.values[1]), AXError::noValue);
}

TEST_F(AXAccess, StringReadsAcceptOnlyStrings)
{
    sim.setAttribute(field, "AXNumberOfCharacters", qint64(5));
    EXPECT_FALSE(AX::stringAttribute(sim.handle(field), "AXNumberOfCharacters"));
    EXPECT_EQ(AX::stringAttribute(sim.handle(field), "AXTitle"), QString(""));
    EXPECT_FALSE(AX::stringAttribute(sim.handle(field), "AXHelp"));
}

TEST_F(AXAccess, TheElementAtAPointIsTheDeepestInTheFrontWindow)
{
    sim.setFrame(field, QRectF(10, 10, 100, 20));
    SimNode other = sim.addApplication(200);
    SimNode front = sim.addWindow(other, QRectF(400, 0, 400, 600), "Front");
    SimNode button = sim.addChild(front, "AXButton");
    sim.setFrame(button, QRectF(420, 10, 50, 20));
    auto at = [&](QPointF point) {
        return sim.nodeOf(sim.elementAtPosition(sim.systemWide(), point).value);
    };
    EXPECT_EQ(at({20, 15}), field);
    EXPECT_EQ(at({430, 15}), button);
    EXPECT_EQ(at({600, 300}), front);
    sim.raiseWindow(window);
    EXPECT_EQ(at({600, 300}), window);
    // Asked of one application, only its windows count.
    EXPECT_EQ(sim.nodeOf(sim.elementAtPosition(sim.application(200), {20, 15}).value), nullptr);
}

TEST_F(AXAccess, TheFocusedPageAddressIsTheOutermostWebArea)
{
    SimNode page = sim.addChild(window, "AXWebArea", {{"AXURL", QUrl("https://example.com/")}});
    SimNode frame = sim.addChild(page, "AXWebArea", {{"AXURL", QUrl("https://ads.example/")}});
    SimNode unnamed = sim.addChild(frame, "AXWebArea");
    SimNode input = sim.addChild(unnamed, "AXTextField");
    sim.setFocus(input);
    EXPECT_EQ(AX::focusedWebAreaURL(), QUrl("https://example.com/"));

    sim.setTrusted(false);
    sim.clearCalls();
    EXPECT_FALSE(AX::focusedWebAreaURL());
    EXPECT_TRUE(sim.calls().empty());
}

TEST_F(AXAccess, TheWebAreaClimbStopsAfterEightyElements)
{
    SimNode page = sim.addChild(window, "AXWebArea", {{"AXURL", QUrl("https://example.com/")}});
    SimNode below = page;
    // The page is the 81st element up from the focus.
    for (int level = 0; level < 80; ++level)
        below = sim.addChild(below, "AXGroup");
    sim.setFocus(below);
    EXPECT_FALSE(AX::focusedWebAreaURL());
    sim.setFocus(sim.nodeOf(*AX::elementAttribute(sim.handle(below), "AXParent")));
    EXPECT_EQ(AX::focusedWebAreaURL(), QUrl("https://example.com/"));
}

TEST_F(AXAccess, ARemovedElementIsInvalid)
{
    const AX::AXElement handle = sim.handle(field);
    sim.remove(field);
    EXPECT_EQ(sim.copyAttribute(handle, "AXRole").error, AXError::invalidElement);
    EXPECT_EQ(sim.copyAttribute(sim.application(999), "AXRole").error, AXError::invalidElement);
}

TEST(AXText, ZeroWidthCharactersAreStripped)
{
    EXPECT_EQ(AX::stripZeroWidth(QString::fromUtf16(u"a\u200Bb\uFEFFc\u2060d\u200Ce")),
              QString::fromUtf16(u"abcd\u200Ce"));
}

} // namespace
} // namespace quillon
