// The main window's kept frame on the headless desktop, whose screen has room for the window
// (the offscreen screen of the GUI tests, 800 by 600, is smaller than its minimum).

#include "tests/services/ServicesTestSupport.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/ui/MainWindowServices.h"
#include "ui/main/MainWindow.h"

#include <QWidget>

#include <gtest/gtest.h>

namespace quillon::ui {
namespace {

class MainWindowFrameDesktop : public test::SandboxTest
{
protected:
    test::MainWindowServices m_services;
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
