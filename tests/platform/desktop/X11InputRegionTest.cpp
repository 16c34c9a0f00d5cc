// A window's input region on the real X server: a click from another client inside the region
// reaches the window, one outside it reaches the window below, as the pill's clicks do.
#include "platform/WindowShape.h"
#include "tests/support/EventLoopWaits.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

namespace quillon::platform {
namespace {

using quillon::testing::waitUntil;

// A borderless window the window manager leaves alone, placed where it is put; it counts the
// presses it receives.
class ClickedWindow : public QWidget
{
public:
    explicit ClickedWindow(const QRect& frame)
        : QWidget(nullptr, Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint)
    {
        setGeometry(frame);
    }
    int presses = 0;

protected:
    void mousePressEvent(QMouseEvent*) override { ++presses; }
};

class X11InputRegion : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_NE(m_hand, nullptr);
        m_below.show();
        m_above.show();
        m_above.raise();
        ASSERT_TRUE(waitUntil([&] {
            return m_below.windowHandle()->isExposed() && m_above.windowHandle()->isExposed();
        }));
    }
    void TearDown() override
    {
        if (m_hand)
            XCloseDisplay(m_hand);
    }

    // Sets the region on the server and waits until it has done what this connection asked.
    void setRegion(const QRegion& region)
    {
        setInputRegion(*m_above.windowHandle(), region);
        auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
        XSync(x11->display(), False);
    }

    // A click of the first button at a point of the screen, from another client.
    void click(const QPoint& at)
    {
        XTestFakeMotionEvent(m_hand, -1, at.x(), at.y(), CurrentTime);
        XTestFakeButtonEvent(m_hand, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_hand, 1, False, CurrentTime);
        XFlush(m_hand);
    }

    static constexpr QRect kFrame{100, 100, 200, 100};
    Display* m_hand = XOpenDisplay(nullptr);
    ClickedWindow m_below{kFrame};
    ClickedWindow m_above{kFrame};
};

TEST_F(X11InputRegion, AClickInsideTheRegionReachesTheWindowAndOneOutsideGoesThrough)
{
    const QRegion leftHalf(0, 0, kFrame.width() / 2, kFrame.height());
    struct Case
    {
        const char* label;
        QRegion region;
        QPoint at; // in the windows' coordinates
        bool reachesTheWindow;
    };
    const Case cases[] = {
        {"inside the region", leftHalf, {50, 50}, true},
        {"outside it, on the same window", leftHalf, {150, 50}, false},
        {"anywhere, when the region is empty", QRegion(), {50, 50}, false},
        {"anywhere, when the region is the whole window", QRegion(0, 0, 200, 100), {150, 50},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        setRegion(c.region);
        const int above = m_above.presses, below = m_below.presses;
        click(kFrame.topLeft() + c.at);
        ASSERT_TRUE(waitUntil([&] { return m_above.presses + m_below.presses > above + below; }))
            << "the click reached neither window";
        EXPECT_EQ(m_above.presses - above, c.reachesTheWindow ? 1 : 0);
        EXPECT_EQ(m_below.presses - below, c.reachesTheWindow ? 0 : 1);
    }
}

} // namespace
} // namespace quillon::platform
