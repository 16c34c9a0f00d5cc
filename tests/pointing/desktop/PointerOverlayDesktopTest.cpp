// The laser overlay's window on the real headless desktop: it covers the display above a
// window, takes no focus and lets clicks through to the window beneath.

#include "pointing/PointerOverlay.h"
#include "tests/support/EventLoopWaits.h"

#include <QGuiApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

using namespace quillon;

TEST(PointerOverlayDesktop, TheWindowIsClickThroughAndNeverFocused)
{
    QPushButton button("under the laser");
    button.setGeometry(300, 300, 240, 100);
    int clicked = 0;
    QObject::connect(&button, &QPushButton::clicked, &button, [&clicked] { ++clicked; });
    button.show();
    button.activateWindow();
    // The button must have the focus before the overlay appears; otherwise the check at the end
    // could not show that the overlay left it there.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&button, quillon::testing::kDeadlineMs));

    const QRectF display = QGuiApplication::primaryScreen()->geometry();
    PointerOverlay overlay(display, PointerOverlay::Surface::window);
    ASSERT_NE(overlay.window(), nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(overlay.window(), quillon::testing::kDeadlineMs));
    EXPECT_EQ(QRectF(overlay.window()->geometry()), display);
    overlay.updateTrail(true, button.geometry().center(), 0.0);
    overlay.clickMark(button.geometry().center());
    // Gives the event loop time to process the overlay's trail and mark before the click is sent.
    QTest::qWait(200);

    // The click goes through the X server on a connection of its own, so the server decides which
    // window gets it. A click sent by QTest would go straight to the button and pass even under an
    // overlay that blocks the pointer.
    Display* x = XOpenDisplay(nullptr);
    ASSERT_NE(x, nullptr);
    const QPoint centre = button.mapToGlobal(button.rect().center());
    XTestFakeMotionEvent(x, -1, centre.x(), centre.y(), CurrentTime);
    XTestFakeButtonEvent(x, 1, True, CurrentTime);
    XTestFakeButtonEvent(x, 1, False, CurrentTime);
    // Xlib collects requests on the client side; the flush sends them to the server.
    XFlush(x);
    XCloseDisplay(x);
    // The events come back through Qt's event loop, which has to run until the button reports the
    // click.
    EXPECT_TRUE(QTest::qWaitFor([&] { return clicked == 1; }, quillon::testing::kDeadlineMs))
        << "the click did not reach the window under the overlay";
    EXPECT_TRUE(button.isActiveWindow());
    EXPECT_FALSE(overlay.window()->isActive());
    overlay.orderOut();
    EXPECT_FALSE(overlay.window()->isVisible());
}
