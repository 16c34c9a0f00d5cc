// The program's accessibility port on the real desktop: with the session's accessibility switch
// off it is not trusted and the tray menu offers "Enable Accessibility…"; that item asks the
// consent, a no changes nothing, a yes turns the switch on, names the application that must
// restart, and the menu no longer offers it.
#include "DesktopControllerFixture.h"
#include "app/AccessibilityAdapter.h"
#include "app/StatusMenu.h"
#include "platform/Accessibility.h"
#include "platform/WindowList.h"
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

namespace quillon::app::testing {
namespace {

using quillon::testing::FixtureWindow;

QString ownerOf(qint64 pid)
{
    for (const QVariant& entry : platform::windowList().windows()) {
        const QVariantMap window = entry.toMap();
        if (window.value("pid").toLongLong() == pid)
            return window.value("ownerName").toString();
    }
    return {};
}

class AccessibilityAdapterDesktop : public DesktopControllerFixture
{
protected:
    AccessibilityAdapterDesktop()
    {
        // The bundled tables, so that the restart note is the text a user reads.
        m_localisation.folders.reset();
        m_localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        quillon::testing::setDesktopAccessibility(false);
        m_ports.accessibility = m_adapter;
    }
    ~AccessibilityAdapterDesktop() override { quillon::testing::setDesktopAccessibility(false); }

    bool menuOffersAccessibility()
    {
        DictationController controller(m_ports);
        for (const MenuEntry& entry : buildMenu(controller, {})) {
            if (entry.action == MenuAction::enableAccessibility)
                return entry.title == L("menu.enableAX");
        }
        return false;
    }
    void chooseEnableAccessibility()
    {
        DictationController controller(m_ports);
        performMenuAction(controller, MenuAction::enableAccessibility, std::nullopt);
    }

    bool m_answer = false;
    int m_asked = 0;
    QStringList m_told;
    std::shared_ptr<AccessibilityAdapter> m_adapter =
        std::make_shared<AccessibilityAdapter>(AccessibilityAdapter::ConsentDialogs{
            .confirm =
                [this](const QString&, const QString&) {
                    ++m_asked;
                    return m_answer;
                },
            .inform = [this](const QString& text) { m_told << text; }});
    ControllerPorts m_ports = m_standIns.ports();
};

TEST_F(AccessibilityAdapterDesktop, TheMenusConsentTurnsTheSwitchOnAndNamesWhatMustRestart)
{
    FixtureWindow fixture("line", {}, FixtureWindow::Accessibility::asUsersHaveIt);
    ASSERT_TRUE(fixture.labelCentre) << "the fixture did not start";
    ASSERT_TRUE(platform::accessibility().isProcessTrusted()) << "the AT-SPI bus does not answer";
    EXPECT_FALSE(m_adapter->trusted()) << "the bus answers, but the session's switch is off";
    EXPECT_TRUE(menuOffersAccessibility());
    const QString owner = ownerOf(fixture.pid());
    ASSERT_FALSE(owner.isEmpty());

    chooseEnableAccessibility();
    settle(500);
    EXPECT_EQ(m_asked, 1);
    EXPECT_FALSE(platform::accessibility().applicationTextSwitchOn())
        << "declining changes nothing";
    EXPECT_FALSE(m_defaults->contains("accessibilityConsent"));
    EXPECT_TRUE(menuOffersAccessibility());

    m_answer = true;
    chooseEnableAccessibility();
    EXPECT_TRUE(waitUntil([&] { return !m_told.isEmpty(); }))
        << "no word on the applications that need a restart";
    EXPECT_TRUE(m_adapter->trusted());
    EXPECT_TRUE(m_defaults->boolValue("accessibilityConsent"));
    EXPECT_FALSE(menuOffersAccessibility());
    ASSERT_EQ(m_told.size(), 1);
    EXPECT_TRUE(m_told.first().contains(owner)) << m_told.first().toStdString();
}

} // namespace
} // namespace quillon::app::testing
