// The program's windows open on the headless desktop's screen, whatever its size and scale (the
// suite runs on 1920 by 1080 pixels at scales 1, 1.5 and 2, and on a 1024 by 600 screen): each
// frame, window manager's decorations included, lies wholly on the screen's available area, the
// window's minimum fits that area, and on a screen with room the window keeps its designed size.

#include "account/Account.h"
#include "core/BuiltOnUse.h"
#include "input/HealthMonitor.h"
#include "input/MicDevices.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/EventLoopWaits.h"
#include "ui/feedback/FeedbackView.h"
#include "ui/feedback/FeedbackWindow.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/Prefs.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace quillon::ui {
namespace {

std::string described(const QRect& rect)
{
    return std::to_string(rect.width()) + "x" + std::to_string(rect.height()) + "+" +
           std::to_string(rect.x()) + "+" + std::to_string(rect.y());
}

class WindowsFitTheScreen : public test::SandboxTest
{
protected:
    // Waits until the window manager has framed the shown window and the frame lies on the
    // screen's available area; says whether it did.
    static bool framedOnTheScreen(const QWidget& window)
    {
        return testing::waitUntil([&] {
            const QRect room = window.screen()->availableGeometry();
            return window.windowHandle() && window.windowHandle()->isExposed() &&
                   window.frameGeometry() != window.geometry() &&
                   room.contains(window.frameGeometry());
        });
    }

    static void expectFits(const QWidget& window, QSize designed, QSize designedMinimum)
    {
        const QRect room = window.screen()->availableGeometry();
        SCOPED_TRACE("available " + described(room));
        EXPECT_TRUE(framedOnTheScreen(window)) << "frame " << described(window.frameGeometry());
        const QSize decorations = window.frameGeometry().size() - window.size();
        const QSize roomInside = room.size() - decorations;
        EXPECT_LE(window.minimumWidth(), roomInside.width());
        EXPECT_LE(window.minimumHeight(), roomInside.height());
        // The designed size wherever the screen has room for it.
        EXPECT_EQ(window.size(), designed.boundedTo(roomInside));
        EXPECT_EQ(window.minimumSize(), designedMinimum.boundedTo(roomInside));
    }

    account::Account::Scoped m_account;
    ScopedBuiltOnUse<input::HealthMonitor> m_healthMonitor;
    ScopedBuiltOnUse<input::MicDevices> m_microphones;
    Prefs m_prefs;
    ScopedOverride<Prefs> m_usePrefs{m_prefs};
};

TEST_F(WindowsFitTheScreen, TheMainWindow)
{
    MainWindow owner;
    owner.show(MainPage::home);
    QWidget* window = owner.window();
    ASSERT_NE(window, nullptr);
    expectFits(*window, {MainWindow::kWidth, MainWindow::kHeight},
               {MainWindow::kMinimumWidth, MainWindow::kMinimumHeight});
}

TEST_F(WindowsFitTheScreen, TheFeedbackWindow)
{
    FeedbackWindow feedback;
    feedback.show();
    FeedbackView* view = feedback.view();
    ASSERT_NE(view, nullptr);
    const QSize designed(FeedbackView::kWidth, FeedbackView::kHeight);
    expectFits(*view->window(), designed, designed);
    feedback.close();
}

} // namespace
} // namespace quillon::ui
