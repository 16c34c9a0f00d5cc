// The main window's kept frame on the headless desktop, whose screen has room for the window
// (the offscreen screen of the GUI tests, 800 by 600, is smaller than its minimum).

#include "account/Account.h"
#include "core/BuiltOnUse.h"
#include "input/HealthMonitor.h"
#include "input/MicDevices.h"
#include "tests/services/ServicesTestSupport.h"
#include "tests/support/EventLoopWaits.h"
#include "ui/main/MainWindow.h"
#include "ui/settings/Prefs.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace quillon::ui {
namespace {

class MainWindowFrameDesktop : public test::SandboxTest
{
protected:
    account::Account::Scoped m_account;
    ScopedBuiltOnUse<input::HealthMonitor> m_healthMonitor;
    ScopedBuiltOnUse<input::MicDevices> m_microphones;
    Prefs m_prefs;
    ScopedOverride<Prefs> m_usePrefs{m_prefs};
};

TEST_F(MainWindowFrameDesktop, AFrameKeptByAnEarlierRunWinsOverThePlacement)
{
    const QRect moved(123, 145, 1001, 702);
    {
        MainWindow first;
        first.show();
        first.window()->setGeometry(moved);
        ASSERT_TRUE(testing::waitUntil([&] { return first.window()->geometry() == moved; }));
        first.window()->close();
    }
    ASSERT_TRUE(settings().string(MainWindow::kGeometryKey));
    MainWindow second;
    second.show();
    EXPECT_EQ(second.window()->size(), moved.size());
}

} // namespace
} // namespace quillon::ui
