// Clicks on the idle pill on the headless desktop, at the desktop's scale (the suite runs at 1,
// 1.5 and 2), with and without a compositing manager: the drawn handle takes a click, and once
// the pointer rests on it the start button it grows takes one and starts a recording; the window
// below gets neither.

#include "pill/PillController.h"
#include "pill/PillView.h"
#include "pill/PillWindow.h"
#include "tests/pill/desktop/PillClicks.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScreenPixels.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/extensions/shape.h>

namespace quillon::pill {
namespace {

// Counts the presses that reach a widget.
class PressCounter : public QObject
{
public:
    int presses = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        presses += event->type() == QEvent::MouseButtonPress;
        return false;
    }
};

// Whether the X server gives a click at the screen's pixel to the window: the pixel lies inside
// both the window's bounding shape (its outline while nothing composites) and its input shape.
bool serverGivesClickAt(const QWindow& window, QPoint pixel)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return false;
    const auto own = Window(window.winId());
    int x = 0;
    int y = 0;
    Window child = 0;
    if (!XTranslateCoordinates(display, DefaultRootWindow(display), own, pixel.x(), pixel.y(), &x,
                               &y, &child))
        return false;
    for (const int kind : {ShapeBounding, ShapeInput}) {
        int count = 0;
        int ordering = 0;
        XRectangle* rectangles = XShapeGetRectangles(display, own, kind, &count, &ordering);
        bool inside = false;
        for (int i = 0; i < count; ++i)
            inside = inside || QRect(rectangles[i].x, rectangles[i].y, rectangles[i].width,
                                     rectangles[i].height)
                                   .contains(x, y);
        if (rectangles)
            XFree(rectangles);
        if (!inside)
            return false;
    }
    return true;
}

class PillButtonClickDesktop : public PillClickDesktop
{
};

TEST_P(PillButtonClickDesktop, TheHandleAndThenItsStartButtonTakeTheirClicks)
{
    auto pill = PillController::make();
    int recordings = 0;
    pill->setUp([&recordings] { ++recordings; }, [] {}, [] {});
    PillWindow window(pill);
    PillView* view = window.window().findChild<PillView*>();
    ASSERT_NE(view, nullptr);
    PressCounter counter;
    view->installEventFilter(&counter);
    ASSERT_TRUE(testing::waitUntil([&] { return window.window().windowHandle()->isExposed(); }));
    testing::runEventLoopFor(300);
    ASSERT_FALSE(pill->model().hovering);
    auto onScreen = [view](const QRectF& rect) {
        return rect.translated(QPointF(view->mapToGlobal(QPoint())));
    };

    const QRectF handle = onScreen(view->currentLayout().shape);
    moveAndClick(testing::pixelOf(handle.center()));
    EXPECT_TRUE(testing::waitUntil([&] { return counter.presses == 1; }))
        << "the handle took no click";

    // The pointer rests on the pill: it grows its start button, and its window's shapes on the
    // server grow around it.
    ASSERT_TRUE(testing::waitUntil([&] { return pill->model().hovering; }));
    ASSERT_FALSE(view->currentLayout().start.isEmpty());
    const auto start = [&] {
        return testing::pixelOf(onScreen(view->currentLayout().start).center());
    };
    ASSERT_TRUE(testing::waitUntil([&] {
        return serverGivesClickAt(*window.window().windowHandle(), start());
    })) << "the pill's window never took clicks on its start button";
    moveAndClick(start());
    EXPECT_TRUE(testing::waitUntil([&] { return recordings == 1; }))
        << "the start button took no click";
    testing::runEventLoopFor(200);
    EXPECT_EQ(m_below.clicks, 0) << "a click went through the pill";
}

INSTANTIATE_TEST_SUITE_P(Compositing, PillButtonClickDesktop, testing::eachCompositing(),
                         testing::compositingName);

} // namespace
} // namespace quillon::pill
