// A click on the pill's notice on the headless desktop, with and without a compositing manager:
// the notice takes a click that arrives together with the pointer, before the pill has had a
// tick to see the pointer, and the window below gets nothing; a click beside the pill still
// reaches the window below.

#include "pill/PillController.h"
#include "pill/PillWindow.h"
#include "platform/Displays.h"
#include "tests/pill/desktop/PillClicks.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScreenPixels.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace quillon::pill {
namespace {

class PillNoticeClickDesktop : public PillClickDesktop
{
};

TEST_P(PillNoticeClickDesktop, TheNoticeTakesAClickThatArrivesWithThePointer)
{
    auto pill = PillController::make();
    PillWindow window(pill);
    int undone = 0;
    PillNotice notice;
    notice.text = QStringLiteral("Added “Budgetly” to the vocabulary");
    notice.action = QStringLiteral("Undo");
    notice.perform = [&undone] {
        ++undone;
        return QString();
    };
    notice.seconds = 30;
    pill->showNotice(std::move(notice));
    ASSERT_TRUE(testing::waitUntil([&] { return window.noticeActionPoint().has_value(); }));
    testing::runEventLoopFor(500); // the pill has seen the pointer away from it
    ASSERT_FALSE(pill->model().hovering);
    const QPoint undo = *window.noticeActionPoint();

    moveAndClick(testing::pixelOf(undo));
    EXPECT_TRUE(testing::waitUntil([&] { return undone == 1; }))
        << "the click did not press the notice's button";
    testing::runEventLoopFor(200);
    EXPECT_EQ(m_below.clicks, 0) << "the click went through the notice";

    // Beside the pill the window below takes the click.
    const QRect frame = window.window().geometry();
    moveAndClick(testing::pixelOf(QPoint(frame.left() + 2, frame.top() + 2)));
    EXPECT_TRUE(testing::waitUntil([this] { return m_below.clicks == 1; }))
        << "the pill's window kept a click beside the pill";
    parkPointer();
}

INSTANTIATE_TEST_SUITE_P(Compositing, PillNoticeClickDesktop, testing::eachCompositing(),
                         testing::compositingName);

} // namespace
} // namespace quillon::pill
