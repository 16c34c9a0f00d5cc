// A window's input region on the real X server: a click from another client inside the region
// reaches the window, one outside it reaches the window below, as the pill's clicks do. The
// region is given in points and the clicks land on the server's pixels, so at a scale other
// than 1 (the suite's scaled variants) a region left unscaled takes the wrong pixels.
#include "platform/WindowShape.h"
#include "tests/support/EventLoopWaits.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <cmath>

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

    // The server's pixel at `x` by `y` pixels from the windows' top left corner.
    QPoint pixelOfTheWindows(int x, int y) const
    {
        const QPoint corner = (QPointF(kFrame.topLeft()) * ratio()).toPoint();
        return corner + QPoint(x, y);
    }
    double ratio() const { return m_above.windowHandle()->devicePixelRatio(); }

    // A click of the first button at a pixel of the screen, from another client.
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
    const double r = ratio();
    auto pixel = [r](double points) { return int(std::floor(points * r)); };
    // The last pixel a rectangle ending at `points` touches.
    auto lastPixel = [r](double points) { return int(std::ceil(points * r)) - 1; };
    const QRegion leftHalf(0, 0, kFrame.width() / 2, kFrame.height());
    // Edges that fall between pixels at a scale of 1.5.
    const QRegion between(1, 0, 33, kFrame.height());
    const int middle = pixel(kFrame.height() / 2);
    struct Case
    {
        const char* label;
        QRegion region;
        QPoint at; // the server's pixels from the windows' corner
        bool reachesTheWindow;
    };
    const Case cases[] = {
        {"inside the region", leftHalf, {pixel(25), middle}, true},
        {"inside it, at its far edge", leftHalf, {lastPixel(100), middle}, true},
        {"just beyond its far edge", leftHalf, {lastPixel(100) + 1, middle}, false},
        {"outside it, on the same window", leftHalf, {pixel(150), middle}, false},
        {"the first pixel an edge between pixels touches", between, {pixel(1), middle}, true},
        {"the last pixel an edge between pixels touches", between, {lastPixel(34), middle}, true},
        {"anywhere, when the region is empty", QRegion(), {pixel(50), middle}, false},
        {"anywhere, when the region is the whole window", QRegion(0, 0, 200, 100),
         {lastPixel(200), middle}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        setRegion(c.region);
        const int above = m_above.presses, below = m_below.presses;
        click(pixelOfTheWindows(c.at.x(), c.at.y()));
        ASSERT_TRUE(waitUntil([&] { return m_above.presses + m_below.presses > above + below; }))
            << "the click reached neither window";
        EXPECT_EQ(m_above.presses - above, c.reachesTheWindow ? 1 : 0);
        EXPECT_EQ(m_below.presses - below, c.reachesTheWindow ? 0 : 1);
    }
}

} // namespace
} // namespace quillon::platform
