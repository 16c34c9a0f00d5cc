// A popover opened from near the screen's bottom on the headless desktop, with and without a
// compositing manager, as the screen shows it: wholly on the screen, still pointing at what
// opened it, and its see-through arrow strip showing the window behind, never a black band.

#include "platform/Displays.h"
#include "tests/support/CompositingVariants.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScreenPixels.h"
#include "ui/components/Popover.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPalette>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace quillon::ui {
namespace {

using testing::nearColour;
using testing::pixelOf;

const QColor kBehind(40, 160, 90);
constexpr QSize kContentSize{320, 180};
constexpr QSize kAnchorSize{120, 28};
// The anchor's distance from the screen's bottom: the panel has no room below it.
constexpr int kAnchorAboveBottom = 60;
constexpr int kGap = 6;

class PopoverDesktop : public testing::CompositingDesktop
{
protected:
    void SetUp() override
    {
        CompositingDesktop::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(coverTheScreen(m_behind, kBehind));
        const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
        m_anchor.setWindowFlags(Qt::FramelessWindowHint | Qt::X11BypassWindowManagerHint);
        m_anchor.setGeometry(QRect(QPoint(room.center().x() - kAnchorSize.width() / 2,
                                          room.bottom() + 1 - kAnchorAboveBottom),
                                   kAnchorSize));
        m_anchor.show();
        ASSERT_TRUE(testing::waitUntil([this] {
            return m_behind.windowHandle()->isExposed() && m_anchor.windowHandle()->isExposed();
        }));
        testing::runEventLoopFor(300);
    }

    QWidget m_behind;
    QWidget m_anchor;
};

// Every pixel of the strip's middle row, away from the arrow, is the window behind.
bool stripShowsTheWindowBehind(const QImage& shown, const QRect& panel, int stripTop, int tipX)
{
    const int row = pixelOf(QPointF(0, stripTop + Popover::kArrowHeight / 2.0)).y();
    const int first = pixelOf(QPointF(panel.left() + 2, 0)).x();
    const int last = pixelOf(QPointF(panel.right() - 2, 0)).x();
    const int arrowFrom = pixelOf(QPointF(tipX - Popover::kArrowHalfWidth - 2, 0)).x();
    const int arrowTo = pixelOf(QPointF(tipX + Popover::kArrowHalfWidth + 2, 0)).x();
    for (int x = first; x <= last; ++x)
        if ((x < arrowFrom || x > arrowTo) && !nearColour(shown.pixelColor(x, row), kBehind))
            return false;
    return true;
}

TEST_P(PopoverDesktop, OpensWhollyOnTheScreenAndItsArrowStripShowsTheWindowBehind)
{
    auto* content = new QLabel(QStringLiteral("What is shared"));
    content->resize(kContentSize);
    Popover popover(content, Popover::ArrowEdge::top,
                    {.fill = palette::kCard, .border = palette::kLine});
    popover.showAt(m_anchor, kGap);
    ASSERT_TRUE(testing::waitUntil([&] { return popover.windowHandle()->isExposed(); }));

    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    const QRect panel = popover.frameGeometry();
    EXPECT_TRUE(room.contains(panel)) << "panel at " << panel.x() << "," << panel.y() << " "
                                      << panel.width() << "x" << panel.height();
    // It points at the anchor's middle from the side it opened on.
    const QRect anchor = m_anchor.frameGeometry();
    const QPoint tip = popover.arrowTip();
    EXPECT_EQ(tip.x(), anchor.center().x());
    const bool above = tip.y() < anchor.top();
    EXPECT_EQ(above ? anchor.top() - tip.y() - 1 : tip.y() - anchor.bottom() - 1, kGap);

    const int stripTop = above ? panel.bottom() + 1 - Popover::kArrowHeight : panel.top();
    QImage shown;
    const bool seeThrough = testing::waitUntil([&] {
        shown = testing::shownScreen();
        return !shown.isNull() && stripShowsTheWindowBehind(shown, panel, stripTop, tip.x()) &&
               !nearColour(shown.pixelColor(pixelOf(panel.center())), kBehind);
    });
    EXPECT_TRUE(seeThrough) << "the arrow strip beside the arrow shows "
                            << qPrintable(shown.pixelColor(pixelOf(QPointF(
                                              panel.left() + 4,
                                              stripTop + Popover::kArrowHeight / 2.0)))
                                              .name());
}

// A panel taller than the screen (the contribution details at a scale of 2 on a small screen)
// opens on the anchor's side with more room, cut to that room, and still points at the anchor.
TEST_P(PopoverDesktop, APanelTallerThanTheScreenIsCutToItsSideAndPointsAtTheAnchor)
{
    const QRect room = QGuiApplication::primaryScreen()->availableGeometry();
    auto* content = new QLabel(QStringLiteral("What is shared"));
    content->setFixedSize(kContentSize.width(), room.height() + 40);
    Popover popover(content, Popover::ArrowEdge::top,
                    {.fill = palette::kCard, .border = palette::kLine});
    popover.showAt(m_anchor, kGap);
    ASSERT_TRUE(testing::waitUntil([&] { return popover.windowHandle()->isExposed(); }));

    const QRect panel = popover.frameGeometry();
    EXPECT_TRUE(room.contains(panel)) << "panel at " << panel.x() << "," << panel.y() << " "
                                      << panel.width() << "x" << panel.height() << " on "
                                      << room.width() << "x" << room.height();
    const QRect anchor = m_anchor.frameGeometry();
    const QPoint tip = popover.arrowTip();
    EXPECT_EQ(tip.x(), anchor.center().x());
    EXPECT_EQ(anchor.top() - tip.y() - 1, kGap) << "the arrow points at the anchor from above";
    EXPECT_EQ(content->height() + Popover::kArrowHeight, panel.height());
}

INSTANTIATE_TEST_SUITE_P(Compositing, PopoverDesktop, testing::eachCompositing(),
                         testing::compositingName);

} // namespace
} // namespace quillon::ui
