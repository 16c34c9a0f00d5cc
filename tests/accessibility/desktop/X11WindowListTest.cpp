// The X11 window list on a real (headless) desktop: two fixture windows are listed front to
// back with their process, class and frame, and the window at a point is the front one.
#include "platform/linux/X11WindowList.h"
#include "accessibility/Windows.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QTest>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::FixtureWindow;
using testing::kDeadlineMs;

// Polls the list until both processes have a window in it with the second in front, or until the
// deadline. The last snapshot is returned in either case, so a caller has to check the size before
// indexing.
std::vector<Windows::Info> fixtureWindows(qint64 first, qint64 second)
{
    platform::X11WindowList windowList;
    platform::ScopedWindowList scoped{windowList};
    QElapsedTimer timer;
    timer.start();
    std::vector<Windows::Info> found;
    while (timer.elapsed() < kDeadlineMs) {
        // Each round starts from nothing; otherwise a window seen in two rounds would count twice.
        found.clear();
        for (const Windows::Info& window : Windows::list()) {
            if (window.pid == first || window.pid == second)
                found.push_back(window);
        }
        // Two windows alone are not enough: the second may be listed before it is stacked above
        // the first.
        if (found.size() == 2 && found.front().pid == second)
            break;
        QTest::qWait(100);
    }
    return found;
}

TEST(X11WindowList, FixtureWindowsAreListedFrontToBack)
{
    // Started first and waited for, so that the window started after it comes to lie on top.
    FixtureWindow back("line");
    ASSERT_TRUE(back.labelCentre);
    FixtureWindow front("text");
    ASSERT_TRUE(front.labelCentre);
    const std::vector<Windows::Info> windows = fixtureWindows(back.pid(), front.pid());
    // After a timeout fewer windows may have been found, and the lines below index both.
    ASSERT_EQ(windows.size(), 2u);
    EXPECT_EQ(windows[0].pid, front.pid());
    EXPECT_EQ(windows[1].pid, back.pid());
    EXPECT_EQ(windows[0].title, QString("Accessibility fixture"));
    EXPECT_TRUE(windows[0].app &&
                windows[0].app->contains("accessibility-fixture", Qt::CaseInsensitive))
        << windows[0].app.value_or("none").toStdString();
    EXPECT_TRUE(Windows::sameFrame(windows[0].bounds, front.frame))
        << windows[0].bounds.x() << "," << windows[0].bounds.y() << " " << windows[0].bounds.width()
        << "x" << windows[0].bounds.height() << " vs " << front.frame.x() << "," << front.frame.y()
        << " " << front.frame.width() << "x" << front.frame.height();
    EXPECT_EQ(Windows::windowAt(windows, front.frame.center())->pid, front.pid());
}

} // namespace
} // namespace quillon
