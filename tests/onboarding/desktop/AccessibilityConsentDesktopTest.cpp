// The accessibility page's consent on the real desktop: with the session's accessibility switch
// off, a Qt application started as a user starts one exposes nothing; declining the consent
// changes nothing; consenting turns the switch on and names the running application, which reads
// once restarted.
#include "onboarding/DesktopPermissions.h"
#include "onboarding/Onboarding.h"
#include "platform/Accessibility.h"
#include "platform/WindowList.h"
#include "tests/account/AccountTestSupport.h"
#include "tests/support/DesktopAccessibilitySwitch.h"
#include "tests/support/fixtures/FixtureWindow.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using namespace quillon;
using quillon::testing::FixtureWindow;

// The test runs one story against the live session: switch off, fixture started, consent declined,
// consent given, fixture started again. The fixture is followed in two ways, by its process id
// among the registered applications and by its owner name in the list of those needing a restart.
// The switch belongs to the whole session, so each stage depends on the state the one before it
// left.
bool registered(qint64 pid)
{
    const std::vector<qint64> pids = platform::accessibility().registeredPids();
    return std::find(pids.begin(), pids.end(), pid) != pids.end();
}

// Polls every 100 ms and returns as soon as the condition holds. The condition is tried before the
// clock is read, so it runs at least once.
template<typename Condition> bool within(Condition condition)
{
    QElapsedTimer waited;
    waited.start();
    while (!condition()) {
        if (waited.elapsed() > quillon::testing::kDeadlineMs)
            return false;
        QThread::msleep(100);
    }
    return true;
}

// The owner name of the first listed window with this process id, or an empty string when none
// matches.
QString ownerOf(qint64 pid)
{
    for (const QVariant& entry : platform::windowList().windows()) {
        const QVariantMap window = entry.toMap();
        if (window.value("pid").toLongLong() == pid)
            return window.value("ownerName").toString();
    }
    return {};
}

TEST(AccessibilityConsentDesktop, AnApplicationStartedWithTheSwitchOffIsNamedAndReadsOnceRestarted)
{
    quillon::testing::setDesktopAccessibility(false);
    ASSERT_FALSE(platform::accessibility().applicationTextSwitchOn());
    std::optional<FixtureWindow> fixture;
    fixture.emplace("line", QStringList{}, FixtureWindow::Accessibility::asUsersHaveIt);
    ASSERT_TRUE(fixture->labelCentre) << "the fixture did not start";
    // An absence cannot be waited for, so the fixture gets half a second in which it could have
    // registered; checked at once, a false might only mean too early.
    QThread::msleep(500);
    EXPECT_FALSE(registered(fixture->pid())) << "with the switch off the fixture exposes nothing";
    const QString owner = ownerOf(fixture->pid());
    ASSERT_FALSE(owner.isEmpty());

    test::AccountScene scene;
    onboarding::Onboarding onboarding(scene.account());
    int asked = 0;
    onboarding.neighbours.confirm = [&asked](const QString&, const QString&) {
        ++asked;
        return false;
    };
    onboarding.askAccessibility();
    scene.time.advance(1);
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(platform::accessibility().applicationTextSwitchOn())
        << "declining changes nothing";
    // Declining leaves the key out altogether rather than storing false.
    EXPECT_FALSE(scene.defaults->contains("accessibilityConsent"));

    // The same Onboarding is asked again, so an earlier refusal must not block a later consent.
    onboarding.neighbours.confirm = [](const QString&, const QString&) { return true; };
    onboarding.askAccessibility();
    scene.time.advance(1);
    EXPECT_TRUE(platform::accessibility().applicationTextSwitchOn());
    EXPECT_TRUE(scene.defaults->boolValue("accessibilityConsent"));
    EXPECT_TRUE(onboarding::applicationsNeedingRestart().contains(owner))
        << "the fixture started before the consent needs a restart: "
        << onboarding::applicationsNeedingRestart().join(", ").toStdString();

    fixture.reset();
    fixture.emplace("line", QStringList{}, FixtureWindow::Accessibility::asUsersHaveIt);
    ASSERT_TRUE(fixture->labelCentre);
    // The condition reads the process id from the new fixture, not the one that ended.
    EXPECT_TRUE(within([&] { return registered(fixture->pid()); }))
        << "restarted, the fixture exposes its text";
    // The new process has the same owner name, so the name must leave the list once its
    // application has restarted.
    EXPECT_FALSE(onboarding::applicationsNeedingRestart().contains(owner));
    quillon::testing::setDesktopAccessibility(false);
}

} // namespace
