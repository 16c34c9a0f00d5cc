// The keyboard's focus ring as the X server shows it, in the main window at the desktop's scale:
// around each control the focus reaches on the sidebar, the settings tabs and the settings pages,
// the ring's colour stands on all four sides, none cut off by what holds the control.

#include "tests/services/ServicesTestSupport.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScreenPixels.h"
#include "tests/ui/MainWindowServices.h"
#include "ui/components/FocusRing.h"
#include "ui/main/MainPage.h"
#include "ui/main/MainWindow.h"
#include "ui/main/Sidebar.h"

#include <QApplication>
#include <QKeyEvent>
#include <QScrollArea>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quillon::ui {
namespace {

using testing::waitUntil;

std::string described(const QRect& rect)
{
    return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + "+" +
           std::to_string(rect.x()) + "+" + std::to_string(rect.y());
}

enum class Side { left, right, top, bottom };
constexpr Side kSides[] = {Side::left, Side::right, Side::top, Side::bottom};
// The share of a side along which the ring must stand.
constexpr double kShownAlong = 0.8;

const char* nameOf(Side side)
{
    switch (side) {
    case Side::left:
        return "left";
    case Side::right:
        return "right";
    case Side::top:
        return "top";
    case Side::bottom:
        return "bottom";
    }
    return "";
}

// Along the middle half of one side of the control, the share of the screen's pixel rows (or
// columns) that cross the ring's colour in the band where the ring stands.
double ringAlong(const QImage& screen, const QWidget& control, Side side, const QColor& ring)
{
    const double scale = testing::screenScale();
    const QRectF box(QPointF(control.mapToGlobal(QPoint())), QSizeF(control.size()));
    const double outset = FocusRing::kGap + FocusRing::kWidth;
    const QPoint near = testing::pixelOf(box.topLeft());
    const QPoint far = testing::pixelOf(box.bottomRight());
    const int reach = int(std::ceil(outset * scale));
    const bool across = side == Side::top || side == Side::bottom;
    const int from = across ? near.x() + (far.x() - near.x()) / 4 : near.y() + (far.y() - near.y()) / 4;
    const int to = across ? far.x() - (far.x() - near.x()) / 4 : far.y() - (far.y() - near.y()) / 4;
    int crossed = 0;
    for (int along = from; along < to; ++along) {
        bool seen = false;
        for (int step = 1; step <= reach && !seen; ++step) {
            const QPoint at = side == Side::left    ? QPoint(near.x() - step, along)
                              : side == Side::right ? QPoint(far.x() + step - 1, along)
                              : side == Side::top   ? QPoint(along, near.y() - step)
                                                    : QPoint(along, far.y() + step - 1);
            seen = screen.rect().contains(at) && testing::nearColour(screen.pixelColor(at), ring, 40);
        }
        crossed += seen ? 1 : 0;
    }
    return to > from ? double(crossed) / (to - from) : 0;
}

class FocusRingsDesktop : public test::SandboxTest
{
protected:
    test::MainWindowServices m_services;
    MainWindow m_owner;
};

TEST_F(FocusRingsDesktop, EveryRingedControlShowsItsRingOnAllFourSides)
{
    m_owner.show(MainPage::general);
    QWidget* window = m_owner.window();
    ASSERT_TRUE(waitUntil([&] { return window->isActiveWindow(); }));
    const FocusRing* ring = nullptr;
    for (QObject* child : window->children())
        if (auto* found = dynamic_cast<const FocusRing*>(child))
            ring = found;
    ASSERT_NE(ring, nullptr);
    // The ring shows once a key moved the focus.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    QApplication::sendEvent(window, &tab);
    for (MainPage page : {MainPage::general, MainPage::recording, MainPage::transcription}) {
        SCOPED_TRACE(rawValue(page).toStdString());
        m_owner.nav().setPage(page);
        testing::runEventLoopFor(400);
        std::vector<QWidget*> controls;
        for (QWidget* child : window->findChildren<QWidget*>())
            if (child->isVisible() && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus) &&
                !qobject_cast<QAbstractScrollArea*>(child))
                controls.push_back(child);
        ASSERT_GE(controls.size(), 5u);
        for (QWidget* control : controls) {
            const std::string name = (control->accessibleName().isEmpty()
                                          ? QString::fromLatin1(typeid(*control).name())
                                          : control->accessibleName())
                                         .toStdString();
            SCOPED_TRACE(name);
            for (QWidget* holder = control->parentWidget(); holder; holder = holder->parentWidget())
                if (auto* scroll = qobject_cast<QScrollArea*>(holder->parentWidget());
                    scroll && scroll->viewport() == holder)
                    scroll->ensureWidgetVisible(control, 12, 12);
            // A control the window itself cuts (a screen too small for the window's minimum)
            // shows its ring only where it can be seen.
            if (!window->rect().contains(QRect(control->mapTo(window, QPoint()), control->size())))
                continue;
            control->setFocus(Qt::TabFocusReason);
            ASSERT_TRUE(waitUntil([&] { return ring->ringed() == control; }));
            // The ring reaches the screen with a later paint, some turns later on a loaded machine.
            QImage screen;
            waitUntil([&] {
                screen = testing::shownScreen();
                return std::all_of(std::begin(kSides), std::end(kSides), [&](Side side) {
                    return ringAlong(screen, *control, side, ring->colour()) >= kShownAlong;
                });
            });
            for (Side side : kSides)
                EXPECT_GE(ringAlong(screen, *control, side, ring->colour()), kShownAlong)
                    << "the ring's " << nameOf(side) << " side is cut around "
                    << described(QRect(control->mapTo(window, QPoint()), control->size()))
                    << " in a window of " << described(window->rect());
        }
    }
}

} // namespace
} // namespace quillon::ui
