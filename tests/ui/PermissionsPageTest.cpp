// The permissions tab over a health monitor on the simulated desktop: each permission shows the
// granted label or an allow button running its fix, the rows follow the monitor's next report,
// and the guide button reopens the first-run guide.

#include "ui/settings/PermissionsPage.h"

#include "core/VirtualTime.h"
#include "input/HealthMonitor.h"
#include "platform/sim/SimWorkspace.h"
#include "services/L.h"
#include "tests/ui/ShortcutDesk.h"
#include "ui/settings/Prefs.h"

#include <QAbstractButton>
#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;
using Permission = PermissionsPage::Permission;

namespace {

// The monitor's sources read the two flags through the fixture, so a test changes a flag and calls
// check() to have it reported. Each hook adds its word to m_asked, which thus records what was run
// and in what order.
class PermissionsTab : public ::testing::Test
{
protected:
    PermissionsTab()
    {
        m_language.preferredLanguages = QStringList{QStringLiteral("en")};
        m_health.sources.microphoneReady = [this] { return m_microphone; };
        m_health.sources.accessibilityOn = [this] { return m_accessibility; };
        m_hooks.fixes = {[this] { m_asked.append("mic"); }, [this] { m_asked.append("screen"); },
                         [this] { m_asked.append("ax"); }};
        m_hooks.showGuide = [this] { m_asked.append("guide"); };
    }
    void check()
    {
        m_health.refresh(false);
        // The monitor's report may wait on the virtual clock, which moves only when told to.
        // Widgets given to deleteLater wait for an event loop, and none runs here, so their
        // deletion is delivered by hand.
        m_time.runPending();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    VirtualTime m_time;
    LocalisationHooks m_language;
    quillon::testing::ShortcutDesk m_desk;
    platform::sim::SimWorkspace m_workspace;
    // Built from the desk's shortcuts and the workspace, so it has to be declared after both.
    input::HealthMonitor m_health{m_desk.shortcuts, m_workspace};
    Prefs m_prefs;
    PermissionHooks m_hooks;
    bool m_microphone = true;
    bool m_accessibility = true;
    QStringList m_asked;
};

TEST_F(PermissionsTab, EachMissingPermissionOffersItsOwnFixAndAGrantedOneNoButton)
{
    const struct
    {
        const char* name;
        bool microphone;
        bool accessibility;
        std::vector<Permission> missing;
    } cases[] = {
        {"all granted", true, true, {}},
        {"no microphone", false, true, {Permission::microphone}},
        {"accessibility off", true, false, {Permission::accessibility}},
        {"both", false, false, {Permission::microphone, Permission::accessibility}},
    };
    // No case lacks the screen permission; its entry checks that the row stays granted and without
    // a button. The order here is also the order in which the fixes are expected.
    const std::pair<Permission, QString> fixes[] = {{Permission::microphone, "mic"},
                                                    {Permission::screen, "screen"},
                                                    {Permission::accessibility, "ax"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_microphone = c.microphone;
        m_accessibility = c.accessibility;
        // The new state is reported before the page is built, so the page opens with it.
        check();
        PermissionsPage page(m_prefs, m_health, m_hooks);
        // The list is emptied for each case, or the clicks of the one before would count here.
        m_asked.clear();
        QStringList expected;
        for (const auto& [permission, fix] : fixes) {
            const bool missing =
                std::find(c.missing.begin(), c.missing.end(), permission) != c.missing.end();
            EXPECT_EQ(page.shownGranted(permission), !missing);
            // An ASSERT, because the lines below use the button when the permission is missing.
            // With both missing, the clicks leave "mic" then "ax".
            ASSERT_EQ(page.allowButton(permission) != nullptr, missing);
            if (missing) {
                EXPECT_EQ(page.allowButton(permission)->text(), L("main.perm.allow"));
                page.allowButton(permission)->click();
                expected.append(fix);
            }
        }
        EXPECT_EQ(m_asked, expected);
    }
}

TEST_F(PermissionsTab, ARowTurnsGrantedWithTheNextReportAndTheGuideReopens)
{
    m_accessibility = false;
    check();
    PermissionsPage page(m_prefs, m_health, m_hooks);
    ASSERT_TRUE(page.allowButton(Permission::accessibility));
    // Switched on elsewhere: no action on the page.
    m_accessibility = true;
    // The same page has to follow the report; none is built anew, so the button is asked for
    // again.
    check();
    EXPECT_FALSE(page.allowButton(Permission::accessibility));
    EXPECT_TRUE(page.shownGranted(Permission::accessibility));

    page.guideButton()->click();
    // The whole list is compared, which also shows that no permission's fix was run.
    EXPECT_EQ(m_asked, QStringList{"guide"});
}

} // namespace
