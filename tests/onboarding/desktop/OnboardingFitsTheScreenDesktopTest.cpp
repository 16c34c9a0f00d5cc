// The onboarding's window on the headless desktop's screen, whatever its size and scale (the
// suite runs on 1920 by 1080 pixels at scales 1, 1.5 and 2, and on a 1024 by 600 screen): its
// frame lies wholly on the available area, it keeps its designed size where the screen has room,
// and where it is cut its page scrolls, so every part stays within reach.

#include "onboarding/Onboarding.h"
#include "onboarding/OnboardingView.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/EventLoopWaits.h"

#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace quillon::onboarding {
namespace {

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

    QScrollArea* scroll = nullptr;
    for (QScrollArea* each : window->findChildren<QScrollArea*>())
        if (each->widget() == onboarding.view())
            scroll = each;
    ASSERT_NE(scroll, nullptr) << "the page is not held by a scroll area";
    const bool cut = window->height() < OnboardingView::kSize.height();
    EXPECT_EQ(scroll->verticalScrollBar()->maximum() > 0, cut)
        << "the page scrolls exactly when the window is lower than it";
    window->close();
}

} // namespace
} // namespace quillon::onboarding
