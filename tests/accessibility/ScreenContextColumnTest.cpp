/*
 * Checks how text is collected from the part of a window that lies above the focused field. The
 * geometry tests call the frame test directly with fixed rectangles. The walk tests build a small
 * simulated accessibility tree, give its elements frames, and start from the composer, from where
 * the walk climbs through the parents and reads what lies beside them. They check the order and
 * the cut of the lines, the flag for other inputs, and whether the walk reports itself complete
 * after errors or a passed deadline.
 */
#include "accessibility/ScreenContextColumn.h"

#include "core/VirtualTime.h"
#include "platform/sim/SimAccessibility.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::AXError;
using platform::sim::SimAccessibility;
using platform::sim::SimNode;

// y grows downwards. The field spans x 400 to 1000 with its top at 800, so what lies above it has
// a smaller y.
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
    // The bottom edge is y plus height: 786 + 20 = 806 is 6 below the field's top and passes, 807
    // does not. Sideways the band is wider than the field: a frame ending at x 361 counts although
    // the field starts at 400.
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
    // The frame's top is 900 points above the field's top here and 899 in the next check; the
    // height limit falls between the two.
    EXPECT_FALSE(ScreenContext::inColumn(QRectF(420, -100, 300, 20), std::nullopt, kFocus));
    EXPECT_TRUE(ScreenContext::inColumn(QRectF(420, -99, 300, 20), std::nullopt, kFocus));
}

class ColumnWalk : public testing::Test
{
protected:
    VirtualTime m_time;
    SimAccessibility m_sim;
    platform::ScopedAccessibility m_scoped{m_sim};
    SimNode m_app = m_sim.addApplication(300);
    SimNode m_window = m_sim.addWindow(m_app, kWindow, "Chat");
    SimNode m_pane = m_sim.addChild(m_window, "AXGroup");
    // The messages are a sibling of the composer under the pane, so the walk has to climb one
    // level before it can find them.
    SimNode m_messages = m_sim.addChild(m_pane, "AXGroup");
    SimNode m_composer = m_sim.addChild(m_pane, "AXTextArea");

    void SetUp() override { m_sim.setFrame(m_composer, kFocus); }

    SimNode message(const SimNode& parent, const QString& text, QRectF frame,
                    const QString& role = "AXStaticText")
    {
        SimNode node = m_sim.addChild(parent, role, {{"AXValue", text}});
        m_sim.setFrame(node, frame);
        return node;
    }
    // The budget is in seconds and becomes an absolute deadline on the virtual clock.
    ScreenContext::Column walk(double budget = 0.15)
    {
        return ScreenContext::walkColumn(m_sim.handle(m_composer), kWindow, kFocus,
                                         m_time.now() + budget);
    }
};

TEST_F(ColumnWalk, NearestFirstAndEachTextOnce)
{
    // The frames decide the result, not the order of adding: lowest on the screen first, and at
    // the equal height of 700 the left one before the right one.
    message(m_messages, "older", QRectF(420, 600, 300, 20));
    message(m_messages, "right of it", QRectF(700, 700, 200, 20));
    message(m_messages, "left of it", QRectF(420, 700, 200, 20));
    message(m_messages, "newest", QRectF(420, 760, 300, 20));
    SimNode twice = message(m_messages, "same words", QRectF(420, 500, 300, 20));
    m_sim.setAttribute(twice, "AXTitle", QString("same words"));
    message(m_messages, "sidebar", QRectF(0, 700, 200, 20));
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
    // Each text lies 40 points above the one before it, so the walk meets them in list order. The
    // last one would have fitted, 1450 + 30 = 1480, and is still left out.
    for (int i = 0; i < texts.size(); ++i)
        message(m_messages, texts[i], QRectF(420, 760 - 40 * i, 300, 20));
    EXPECT_EQ(walk().lines, texts.mid(0, 3));
}

TEST_F(ColumnWalk, InputsAboveTheFieldAreSeenAndNotEntered)
{
    SimNode beside = m_sim.addChild(m_messages, "AXTextField");
    // x 0 to 200 is outside the band, so this input does not set the flag. Its child at x 420 is
    // inside the band, so the empty lines show that the walk did not go into the input.
    m_sim.setFrame(beside, QRectF(0, 700, 200, 30));
    message(beside, "inside a field", QRectF(420, 700, 100, 20));
    EXPECT_FALSE(walk().inputSeen);
    EXPECT_TRUE(walk().lines.isEmpty());

    SimNode above = m_sim.addChild(m_messages, "AXTextField");
    m_sim.setFrame(above, QRectF(420, 600, 300, 30));
    EXPECT_TRUE(walk().inputSeen);

    // Left in place, this input would keep inputSeen true whatever the secure one does.
    m_sim.remove(above);
    // A secure element anywhere the walk looks counts wherever it lies.
    SimNode hidden =
        m_sim.addChild(m_messages, "AXTextField", {{"AXSubrole", QString("AXSecureTextField")}});
    m_sim.setFrame(hidden, QRectF(0, 0, 10, 10));
    EXPECT_TRUE(walk().inputSeen);
}

TEST_F(ColumnWalk, WhereTheClimbEnds)
{
    // No parent at all: the top, nothing to read, complete.
    m_sim.setError(m_composer, "AXParent", AXError::noValue);
    ScreenContext::Column top = walk();
    EXPECT_TRUE(top.lines.isEmpty());
    EXPECT_TRUE(top.complete);

    // A parent that does not answer: incomplete.
    m_sim.setError(m_composer, "AXParent", AXError::cannotComplete);
    EXPECT_FALSE(walk().complete);
}

TEST_F(ColumnWalk, TheDeadlineInTheMiddleOfASubtree)
{
    message(m_messages, "first seen", QRectF(420, 760, 300, 20));
    SimNode slow = message(m_messages, "read past the deadline", QRectF(420, 700, 300, 20));
    // Reading this element takes 0.09 seconds against a budget of 0.05, so the deadline passes
    // while the walk is at it.
    m_sim.setLatency(slow, 0.09);
    message(m_messages, "after it", QRectF(420, 600, 300, 20));
    const ScreenContext::Column column = walk(0.05);
    EXPECT_FALSE(column.complete);
    EXPECT_TRUE(column.lines.contains("first seen"));
    EXPECT_FALSE(column.lines.contains("after it"));
}

} // namespace
} // namespace quillon
