// The main window in the "System" appearance on the headless desktop, as the screen shows it:
// it opens in the colour scheme the desktop prefers (GNOME's setting, served by the XDG desktop
// portal) and changes with it while it shows.

#include "tests/services/ServicesTestSupport.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/ScreenPixels.h"
#include "tests/ui/MainWindowServices.h"
#include "ui/looks/Palette.h"
#include "ui/main/MainWindow.h"

#include <QWidget>
#include <QWindow>

#include <gtest/gtest.h>

namespace quillon::ui {
namespace {

bool setGnomeColourScheme(const QString& value)
{
    return testing::runOutside(QStringLiteral("gsettings"),
                               {QStringLiteral("set"), QStringLiteral("org.gnome.desktop.interface"),
                                QStringLiteral("color-scheme"), value});
}

class SystemAppearanceDesktop : public test::SandboxTest
{
protected:
    // The sidebar's colour as the screen shows it, beside the window's left edge.
    QColor sidebarShown(const QWidget& window) const
    {
        const QImage shown = testing::shownScreen();
        const QPoint inside = window.mapToGlobal(QPoint(3, window.height() / 2));
        return shown.isNull() ? QColor() : shown.pixelColor(testing::pixelOf(inside));
    }
    bool showsSidebar(const QWidget& window, const DynamicColor& colour, Appearance appearance)
    {
        return testing::waitUntil([&] {
            return testing::nearColour(sidebarShown(window), colour.resolve(appearance), 3);
        });
    }

    test::MainWindowServices m_services;
};

TEST_F(SystemAppearanceDesktop, TheMainWindowTakesTheDesktopsSchemeAndChangesWithIt)
{
    settings().setString(QStringLiteral("appearance"), QStringLiteral("system"));
    ASSERT_TRUE(setGnomeColourScheme(QStringLiteral("prefer-dark")));
    MainWindow owner;
    owner.show(MainPage::home);
    QWidget* window = owner.window();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(testing::waitUntil([&] { return window->windowHandle()->isExposed(); }));
    EXPECT_TRUE(showsSidebar(*window, palette::kSidebar, Appearance::dark))
        << "opened with a sidebar of " << qPrintable(sidebarShown(*window).name());

    ASSERT_TRUE(setGnomeColourScheme(QStringLiteral("prefer-light")));
    EXPECT_TRUE(showsSidebar(*window, palette::kSidebar, Appearance::light))
        << "after the change the sidebar is " << qPrintable(sidebarShown(*window).name());
}

} // namespace
} // namespace quillon::ui
