// The snap overlay over another window on the headless desktop, with and without a compositing
// manager, as the screen shows it: when the highlight moves to another dock, the new target's
// solid border and the "drop here" label show there, and where the label stood before the window
// behind shows again, with no black capsule left over.

#include "pill/SnapOverlay.h"
#include "platform/Displays.h"
#include "tests/support/CompositingVariants.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScreenPixels.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

using testing::nearColour;
using testing::pixelsInside;

const QColor kBehind(40, 160, 90);
// Half the box around a label's centre that lies inside its capsule, in points.
constexpr double kLabelHalfWidth = 24;
constexpr double kLabelHalfHeight = 6;

bool dark(const QColor& colour)
{
    return std::max({colour.red(), colour.green(), colour.blue()}) < 70;
}

bool bright(const QColor& colour)
{
    return std::min({colour.red(), colour.green(), colour.blue()}) > 200;
}

class SnapOverlayDesktop : public testing::CompositingDesktop
{
protected:
    void SetUp() override
    {
        CompositingDesktop::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_TRUE(coverTheScreen(m_behind, kBehind));
        testing::runEventLoopFor(300);
    }

    // The box inside the label's capsule at the dock, in the screen's pixels.
    QRect labelBox(PillDock dock) const
    {
        const QPointF centre = layoutSnap(m_area.size(), dock).labelCentre + m_area.topLeft();
        return pixelsInside(QRectF(centre.x() - kLabelHalfWidth, centre.y() - kLabelHalfHeight,
                                   2 * kLabelHalfWidth, 2 * kLabelHalfHeight));
    }

    QWidget m_behind;
    const QRectF m_area{QGuiApplication::primaryScreen()->availableGeometry()};
};

// Every pixel of the box is the window behind.
bool showsTheWindowBehind(const QImage& shown, const QRect& box)
{
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (!nearColour(shown.pixelColor(x, y), kBehind))
                return false;
    return true;
}

// The box holds the capsule's dark fill and the white letters on it.
bool showsTheLabel(const QImage& shown, const QRect& box)
{
    int darkPixels = 0, brightPixels = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x) {
            const QColor colour = shown.pixelColor(x, y);
            darkPixels += dark(colour);
            brightPixels += bright(colour);
        }
    return darkPixels > box.width() * box.height() / 4 && brightPixels > 0;
}

// The straight middle of the target's outer side carries an unbroken bright border: solid, not
// dashed.
bool showsASolidBorder(const QImage& shown, const QRectF& target)
{
    const QRect side = pixelsInside(QRectF(target.left(), target.center().y() - 10, 2, 20));
    for (int y = side.top(); y <= side.bottom(); ++y) {
        bool lit = false;
        for (int x = side.left() - 1; x <= side.right(); ++x)
            lit = lit || bright(shown.pixelColor(x, y));
        if (!lit)
            return false;
    }
    return true;
}

TEST_P(SnapOverlayDesktop, TheHighlightAndItsLabelFollowTheDockOnTheScreen)
{
    SnapOverlay overlay;
    overlay.show(m_area, PillDock::bottom);
    QImage shown;
    ASSERT_TRUE(testing::waitUntil([&] {
        shown = testing::shownScreen();
        return !shown.isNull() && showsTheLabel(shown, labelBox(PillDock::bottom));
    })) << "the first label never showed";

    overlay.show(m_area, PillDock::left);
    const QRectF leftTarget = layoutSnap(m_area.size(), PillDock::left).left.translated(
        m_area.topLeft());
    const bool followed = testing::waitUntil([&] {
        shown = testing::shownScreen();
        return !overlay.change() && showsTheLabel(shown, labelBox(PillDock::left)) &&
               showsTheWindowBehind(shown, labelBox(PillDock::bottom)) &&
               showsASolidBorder(shown, leftTarget);
    });
    EXPECT_TRUE(followed) << "label at the left: " << showsTheLabel(shown, labelBox(PillDock::left))
                          << ", window behind where it was: "
                          << showsTheWindowBehind(shown, labelBox(PillDock::bottom))
                          << ", solid border on the left target: "
                          << showsASolidBorder(shown, leftTarget);
    overlay.hide();
}

// A window's frame in the X server's pixels, as xwininfo reads it from the server (the root
// window's when none is given); empty when it cannot be read.
QRect pixelFrame(const QWidget* window)
{
    QProcess info;
    info.start(QStringLiteral("xwininfo"),
               window ? QStringList{QStringLiteral("-id"), QString::number(window->winId())}
                      : QStringList{QStringLiteral("-root")});
    if (!info.waitForFinished(testing::kDeadlineMs) || info.exitCode() != 0)
        return {};
    const QString told = QString::fromUtf8(info.readAllStandardOutput());
    const auto number = [&](const QString& label) {
        const QRegularExpressionMatch found =
            QRegularExpression(label + QStringLiteral(":\\s*(-?\\d+)")).match(told);
        return found.hasMatch() ? found.captured(1).toInt() : 0;
    };
    return {number(QStringLiteral("Absolute upper-left X")),
            number(QStringLiteral("Absolute upper-left Y")), number(QStringLiteral("Width")),
            number(QStringLiteral("Height"))};
}

// Over the screen's whole free area, at every scale, the overlay's window covers no pixel
// beyond the screen (Qt rounds a window's position and size to pixels apart: 1366 pixels at a
// scale of 1.5 are 911 points, which it makes 1367 pixels).
TEST_P(SnapOverlayDesktop, TheOverlayLiesWithinTheScreensPixels)
{
    SnapOverlay overlay;
    overlay.show(m_area, PillDock::bottom);
    ASSERT_TRUE(testing::waitUntil([&] { return overlay.isVisible(); }));
    const QWidget* window = nullptr;
    for (QWidget* each : QApplication::topLevelWidgets())
        if (each->isVisible() && each->windowTitle() == u"Quillon snap")
            window = each;
    ASSERT_NE(window, nullptr);
    const QSize screen = pixelFrame(nullptr).size();
    ASSERT_FALSE(screen.isEmpty());
    QRect frame;
    EXPECT_TRUE(testing::waitUntil([&] {
        frame = pixelFrame(window);
        return !frame.isEmpty() && QRect(QPoint(), screen).contains(frame);
    })) << "the overlay takes " << frame.width() << "x" << frame.height() << "+" << frame.x()
        << "+" << frame.y() << " of a screen of " << screen.width() << "x" << screen.height();
    overlay.hide();
}

INSTANTIATE_TEST_SUITE_P(Compositing, SnapOverlayDesktop, testing::eachCompositing(),
                         testing::compositingName);

} // namespace
} // namespace quillon::pill
