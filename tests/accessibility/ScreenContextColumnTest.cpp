#include "accessibility/ScreenContextColumn.h"

#include "core/VirtualTime.h"
#include "platform/sim/SimAccessibility.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::AXError;
using platform::sim::SimAccessibility;
using platform::sim::SimNode;

const QRectF kFocus(400, 800, 600, 40);
const QRectF kWindow(0, 0, 1200, 900);

TEST(ColumnGeometry, WhatLiesInTheColumnAbove)
{
    struct Case
    {
        const char* label;
        std::optional<QRectF> frame;
        bool expected;
    };
    const Case cases[] = {
        {"above the field", QRectF(420, 700, 300, 20), true},
        {"a sidebar", QRectF(0, 700, 200, 20), false},
        {"bottom 6 points below the field's top", QRectF(420, 786, 300, 20), true},
        {"bottom 7 points below", QRectF(420, 787, 300, 20), false},
        {"zero width", QRectF(420, 700, 0, 20), false},
        {"no frame", std::nullopt, false},
        {"just inside the widened band", QRectF(0, 700, 361, 20), true},
        {"outside the window", QRectF(1300, 700, 100, 20), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(ScreenContext::inColumn(c.frame, kWindow, kFocus), c.expected);
    }
    // Without a window only the band and the height above count.
    EXPECT_TRUE(ScreenContext::inColumn(QRectF(1030, 700, 100, 20), std::nullopt, kFocus));
    EXPECT_FALSE(ScreenContext::inColumn(QRectF(420, -100, 300, 20), std::nullopt, kFocus));
    EXPECT_TRUE(ScreenContext::inColumn(QRectF(420, -99, 300, 20), std::nullopt, kFocus));
}

class ColumnWalk : public testing::Test
{
protected:
    VirtualTime time;
    SimAccessibility sim;
    platform::ScopedAccessibility scoped{sim};
    SimNode app = sim.addApplication(300);
    SimNode window = sim.addWindow(app, kWindow, "Chat");
    SimNode pane = sim.addChild(window, "AXGroup");
    SimNode messages = sim.addChild(pane, "AXGroup");
    SimNode composer = sim.addChild(pane, "AXTextArea");

    void SetUp() override { sim.setFrame(composer, kFocus); }

    SimNode message(const SimNode& parent, const QString& text, QRectF frame,
                    const QString& role = "AXStaticText")
    {
        SimNode node = sim.addChild(parent, role, {{"AXValue", text}});
        sim.setFrame(node, frame);
        return node;
    }
    ScreenContext::Column walk(double budget = 0.15)
    {
        return ScreenContext::walkColumn(sim.handle(composer), kWindow, kFocus,
                                         time.now() + budget);
    }
};

TEST_F(ColumnWalk, NearestFirstAndEachTextOnce)
{
    message(messages, "older", QRectF(420, 600, 300, 20));
    message(messages, "right of it", QRectF(700, 700, 200, 20));
    message(messages, "left of it", QRectF(420, 700, 200, 20));
    message(messages, "newest", QRectF(420, 760, 300, 20));
    SimNode twice = message(messages, "same words", QRectF(420, 500, 300, 20));
    sim.setAttribute(twice, "AXTitle", QString("same words"));
    message(messages, "sidebar", QRectF(0, 700, 200, 20));
    const ScreenContext::Column column = walk();
    EXPECT_EQ(column.lines,
              (QStringList{"newest", "left of it", "right of it", "older", "same words"}));
    EXPECT_TRUE(column.complete);
    EXPECT_FALSE(column.inputSeen);
}

TEST_F(ColumnWalk, TheCutStopsAtTheFirstTextThatDoesNotFit)
{
    // Each element gives at most 500 characters; 1450 are taken, the 100 would pass 1500, and
    // the 30 after it are not tried.
    const QStringList texts = {QString(500, u'a'), QString(500, u'b'), QString(450, u'c'),
                               QString(100, u'd'), QString(30, u'e')};
    for (int i = 0; i < texts.size(); ++i)
        message(messages, texts[i], QRectF(420, 760 - 40 * i, 300, 20));
    EXPECT_EQ(walk().lines, texts.mid(0, 3));
}

TEST_F(ColumnWalk, InputsAboveTheFieldAreSeenAndNotEntered)
{
    SimNode beside = sim.addChild(messages, "AXTextField");
    sim.setFrame(beside, QRectF(0, 700, 200, 30));
    message(beside, "inside a field", QRectF(420, 700, 100, 20));
    EXPECT_FALSE(walk().inputSeen);
    EXPECT_TRUE(walk().lines.isEmpty());

    SimNode above = sim.addChild(messages, "AXTextField");
    sim.setFrame(above, QRectF(420, 600, 300, 30));
    EXPECT_TRUE(walk().inputSeen);

    sim.remove(above);
    // A secure element anywhere the walk looks counts wherever it lies.
    SimNode hidden =
        sim.addChild(messages, "AXTextField", {{"AXSubrole", QString("AXSecureTextField")}});
    sim.setFrame(hidden, QRectF(0, 0, 10, 10));
    EXPECT_TRUE(walk().inputSeen);
}

TEST_F(ColumnWalk, WhereTheClimbEnds)
{
    // No parent at all: the top, nothing to read, complete.
    sim.setError(composer, "AXParent", AXError::noValue);
    ScreenContext::Column top = walk();
    EXPECT_TRUE(top.lines.isEmpty());
    EXPECT_TRUE(top.complete);

    // A parent that does not answer: incomplete.
    sim.setError(composer, "AXParent", AXError::cannotComplete);
    EXPECT_FALSE(walk().complete);
}

TEST_F(ColumnWalk, TheDeadlineInTheMiddleOfASubtree)
{
    message(messages, "first seen", QRectF(420, 760, 300, 20));
    SimNode slow = message(messages, "read past the deadline", QRectF(420, 700, 300, 20));
    sim.setLatency(slow, 0.09);
    message(messages, "after it", QRectF(420, 600, 300, 20));
    const ScreenContext::Column column = walk(0.05);
    EXPECT_FALSE(column.complete);
    EXPECT_TRUE(column.lines.contains("first seen"));
    EXPECT_FALSE(column.lines.contains("after it"));
}

} // namespace
} // namespace quillon
