// The pill's translucent window over another window on the headless desktop, with and without a
// compositing manager: what lies outside the pill's rounded shape shows the window behind it,
// never a black box.

#include "pill/PillController.h"
#include "pill/PillView.h"
#include "pill/PillWindow.h"
#include "platform/Displays.h"
#include "platform/MemoryDefaults.h"
#include "tests/support/CompositingVariants.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScreenPixels.h"

#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

using testing::Compositing;

const QColor kBehind(40, 160, 90);

class PillShapeDesktop : public testing::CompositingDesktop
{
protected:
    void SetUp() override
    {
        CompositingDesktop::SetUp();
        if (HasFatalFailure())
            return;
        // A window of one known colour over the whole screen, under the pill.
        ASSERT_TRUE(coverTheScreen(m_behind, kBehind));
        testing::runEventLoopFor(300);
    }
    QImage screen()
    {
        const std::vector<platform::DisplayInfo> displays = platform::displays().list();
        const auto display = platform::displayAt(displays, std::nullopt);
        if (!display)
            return {};
        return platform::displays().capture(
            display->id, {.leaveOutOwnFloatingWindows = false, .showCursor = false});
    }

    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    QWidget m_behind;
};

TEST_P(PillShapeDesktop, OutsideTheRoundedPillTheWindowBehindShows)
{
    auto pill = PillController::make();
    PillWindow window(pill);
    // Hovered, the idle pill is a capsule with its start button.
    pill->model().hovering = true;
    pill->model().changed();
    QWidget& panel = window.window();
    const PillView* view = panel.findChild<PillView*>();
    ASSERT_NE(view, nullptr);
    const QRect capsule = view->currentLayout().shape.toAlignedRect().translated(
        view->mapTo(&panel, QPoint()) + panel.geometry().topLeft());
    ASSERT_FALSE(capsule.isEmpty());
    // Points of the panel outside the capsule: a corner of the panel, and one just inside the
    // capsule's bounding box at its rounded corner.
    // In the screen's pixels, at the desktop's scale.
    const QPoint panelCorner = testing::pixelOf(panel.geometry().topLeft() + QPoint(1, 1));
    const QPoint roundedCorner = testing::pixelOf(capsule.topLeft() + QPoint(1, 1));
    const QPoint middle = testing::pixelOf(capsule.center());

    QImage shown;
    const bool settled = testing::waitUntil([&] {
        shown = screen();
        return !shown.isNull() && testing::nearColour(shown.pixelColor(panelCorner), kBehind) &&
               testing::nearColour(shown.pixelColor(roundedCorner), kBehind) &&
               !testing::nearColour(shown.pixelColor(middle), kBehind);
    });
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(settled) << "panel corner " << qPrintable(shown.pixelColor(panelCorner).name())
                         << ", rounded corner "
                         << qPrintable(shown.pixelColor(roundedCorner).name()) << ", middle "
                         << qPrintable(shown.pixelColor(middle).name());
    // With a compositor the window keeps its soft edges: it is not cut to a shape.
    ASSERT_NE(panel.windowHandle(), nullptr);
    EXPECT_EQ(panel.windowHandle()->mask().isEmpty(), GetParam() == Compositing::xcompmgr);
}

INSTANTIATE_TEST_SUITE_P(Compositing, PillShapeDesktop, testing::eachCompositing(),
                         testing::compositingName);

} // namespace
} // namespace quillon::pill
