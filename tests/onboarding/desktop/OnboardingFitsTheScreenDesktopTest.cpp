// The onboarding's window on the headless desktop's screen, whatever its size and scale (the
// suite runs on 1920 by 1080 pixels at scales 1, 1.5 and 2, on a 1024 by 600 screen and on a
// 1366 by 768 one at a scale of 2): its frame lies wholly on the available area, it keeps its
// designed size where the screen has room, and where it is cut its page scrolls, so every part
// stays within reach, the main button in view and each control the focus reaches scrolled to.

#include "onboarding/Onboarding.h"
#include "onboarding/OnboardingBlocks.h"
#include "onboarding/OnboardingFrame.h"
#include "onboarding/OnboardingView.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/EventLoopWaits.h"

#include <QApplication>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace quillon::onboarding {
namespace {

std::string described(const QRect& rect)
{
    return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + "+" +
           std::to_string(rect.x()) + "+" + std::to_string(rect.y());
}

TEST(OnboardingFitsTheScreen, ItsWindowOpensWhollyOnTheScreenAndItsPageScrollsWhereItIsCut)
{
    test::AccountScene scene;
    Onboarding onboarding(scene.account());
    onboarding.launch();
    ASSERT_NE(onboarding.view(), nullptr);
    QWidget* window = onboarding.view()->window();
    const QRect room = window->screen()->availableGeometry();
    EXPECT_TRUE(testing::waitUntil([&] {
        return window->windowHandle()->isExposed() &&
               window->frameGeometry() != window->geometry() &&
               room.contains(window->frameGeometry());
    })) << "frame " << window->frameGeometry().width() << "x" << window->frameGeometry().height()
        << "+" << window->frameGeometry().x() << "+" << window->frameGeometry().y() << " on "
        << room.width() << "x" << room.height();
    const QSize roomInside = room.size() - (window->frameGeometry().size() - window->size());
    EXPECT_EQ(window->size(), OnboardingView::kSize.boundedTo(roomInside));

    QScrollArea* scroll = onboarding.view()->pageScroll();
    ASSERT_NE(scroll, nullptr) << "the page is not held by a scroll area";
    const bool cut = window->height() < OnboardingView::kSize.height();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, cut)
        << "the page scrolls exactly when the window is lower than it";

    // The main button stands whole in the window, however much of the page is cut.
    const QWidget* main = onboarding.view()->footer()->mainButton();
    const QRect button(main->mapTo(window, QPoint()), main->size());
    EXPECT_TRUE(window->rect().contains(button))
        << "the main button at " << described(button) << " in a window of "
        << described(window->rect());
    EXPECT_EQ(main->visibleRegion().boundingRect(), main->rect());

    // Each control Tab lands on is scrolled into view, with room for its ring.
    const QWidget* viewport = scroll->viewport();
    const QRect seen = viewport->rect();
    for (int tab = 0; tab < 12; ++tab) {
        QWidget* focus = QApplication::focusWidget();
        if (focus && scroll->widget()->isAncestorOf(focus)) {
            const QRect at(focus->mapTo(viewport, QPoint()), focus->size());
            EXPECT_TRUE(seen.contains(at.adjusted(-3, -3, 3, 3)))
                << focus->metaObject()->className() << " at " << described(at) << " in "
                << described(seen);
        }
        QWidget* next = focus ? focus->nextInFocusChain() : window;
        while (next && next != focus && (next->focusPolicy() & Qt::TabFocus) != Qt::TabFocus)
            next = next->nextInFocusChain();
        if (!next)
            break;
        next->setFocus(Qt::TabFocusReason);
        testing::runEventLoopFor(50);
    }
    window->close();
}

} // namespace
} // namespace quillon::onboarding
