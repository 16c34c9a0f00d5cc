#include "ControllerFixture.h"
#include "app/MainWindowAdapter.h"
#include "input/HealthMonitor.h"
#include "platform/Paths.h"
#include "platform/linux/JsonFileDefaults.h"
#include "platform/sim/SimInputEvents.h"
#include "platform/sim/SimWorkspace.h"
#include "services/L.h"
#include "services/TestBuild.h"
#include "tests/support/WorkspaceOnTime.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QUrl>

namespace quillon::app::testing {
namespace {

class AppLaunch : public ControllerFixture
{
};

TEST_F(AppLaunch, LaunchOrderAsTheStepsList)
{
    m_defaults->setBool("onboardingDone", true);
    AppDelegate::Options options;
    options.systemUptime = [] { return 1000.0; };
    AppDelegate delegate(m_standIns.ports(), options);
    trace().clear();
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    run();
    EXPECT_TRUE(trace().inOrder(
        {"desktop.watchApplications", "telemetry.start", "ducker.restore", "webax.restoreLeftovers",
         "account.startObservers", "contribution.start", "legacy.migrate", "keys.start",
         "pill.setUp", "pill.phase idle", "speech.prewarmOnce", "launchAtLogin.register",
         "onboarding.launch", "updater.start", "mainWindow.updateActivationPolicy", "prefs.start",
         "mainWindow.show"}))
        << trace().calls().join("\n").toStdString();
    EXPECT_EQ(m_defaults->integer("NSStatusItem Preferred Position Item-0"), 40);

    // A second launch leaves the stored position and the login item alone.
    m_defaults->setInteger("NSStatusItem Preferred Position Item-0", 7);
    m_standIns.windows->registered = false;
    AppDelegate again(m_standIns.ports(), options);
    trace().clear();
    again.applicationDidFinishLaunching();
    EXPECT_EQ(m_defaults->integer("NSStatusItem Preferred Position Item-0"), 7);
    EXPECT_TRUE(trace().matching("launchAtLogin.register").isEmpty());

    trace().clear();
    delegate.applicationWillTerminate();
    EXPECT_TRUE(trace().inOrder({"webax.restoreAll", "ducker.restore", "learner.settleAllAtQuit"}));
}

TEST_F(AppLaunch, ALaunchAtLoginOrAHandOverShowsNoMainWindow)
{
    m_defaults->setBool("onboardingDone", true);
    AppDelegate::Options atLogin;
    atLogin.systemUptime = [] { return 30.0; };
    AppDelegate delegate(m_standIns.ports(), atLogin);
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(trace().matching("mainWindow.show").isEmpty());

    AppDelegate::Options handedOver;
    handedOver.handOverToRunningCopy = [] { return true; };
    AppDelegate second(m_standIns.ports(), handedOver);
    trace().clear();
    EXPECT_FALSE(second.applicationDidFinishLaunching());
    EXPECT_TRUE(trace().calls().isEmpty());
}

// Sessions an earlier run left unfinished are told as a notice that can show whole: its text, or
// a shorter one with the remedy, beside a button that opens the history.
TEST_F(AppLaunch, RecoveredSessionsAreToldWithTheirRemedyAndAWayToThem)
{
    m_defaults->setBool("onboardingDone", true);
    m_standIns.records->recovered = {QStringLiteral("/sessions/abcd")};
    AppDelegate::Options options;
    options.systemUptime = [] { return 1000.0; };
    AppDelegate delegate(m_standIns.ports(), options);
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    run();
    ASSERT_EQ(m_standIns.pill->notices.size(), 1u);
    const PillNotice& notice = m_standIns.pill->notices.front();
    EXPECT_EQ(notice.text, L("out.recoveredNotice"));
    EXPECT_TRUE(notice.wrap);
    EXPECT_EQ(notice.shorterText, L("out.recoveredShort"));
    ASSERT_TRUE(notice.action);
    EXPECT_EQ(notice.actionTitle, L("out.view"));
    trace().clear();
    EXPECT_EQ(notice.action(), L("out.opened"));
    EXPECT_FALSE(trace().matching("mainWindow.show").isEmpty());

    // Told once the notice has shown its whole time: a run ended sooner leaves it to the next.
    ASSERT_TRUE(notice.onShow);
    EXPECT_TRUE(m_standIns.records->told.isEmpty());
    notice.onShow();
    run(9.9);
    EXPECT_TRUE(m_standIns.records->told.isEmpty());
    run(0.2);
    EXPECT_EQ(m_standIns.records->told, m_standIns.records->recovered);
}

// A settings file that cannot be used is told in the program, with where the changes of the run
// are kept and a button that shows that folder.
TEST_F(AppLaunch, AnUnusableSettingsFileIsToldWithWhereTheChangesAreKept)
{
    QTemporaryDir home;
    platform::paths::ScopedSandbox sandbox(home.path());
    const QString domain = platform::JsonFileDefaults::standardDomain();
    ASSERT_TRUE(QDir().mkpath(platform::JsonFileDefaults(domain).filePath()));
    const auto store = std::make_shared<platform::JsonFileDefaults>(domain);
    const platform::ScopedSettings useIt(store);
    store->setBool("onboardingDone", true);
    AppDelegate::Options options;
    options.systemUptime = [] { return 1000.0; };
    AppDelegate delegate(m_standIns.ports(), options);
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    run();
    ASSERT_EQ(m_standIns.pill->notices.size(), 1u);
    const PillNotice& notice = m_standIns.pill->notices.front();
    EXPECT_EQ(notice.text, L("out.settingsUnusable", {store->changesPath()}));
    EXPECT_EQ(notice.shorterText, L("out.settingsUnusableShort"));
    EXPECT_TRUE(notice.wrap);
    ASSERT_TRUE(notice.action);
    trace().clear();
    EXPECT_EQ(notice.action(), L("out.opened"));
    EXPECT_TRUE(trace().inOrder(
        {"open " + QUrl::fromLocalFile(QFileInfo(store->changesPath()).absolutePath()).toString()}))
        << trace().calls().join("\n").toStdString();
    EXPECT_TRUE(store->boolValue("onboardingDone")) << "the change made in this run holds";
}

// The test build launched beside a running production build gives its keys up from the launch
// on, and takes them back when the production build quits.
TEST_F(AppLaunch, TheTestBuildYieldsItsKeysBesideAProductionBuild)
{
    quillon::testing::WorkspaceOnTime workspace{m_time};
    TestBuildHooks build;
    build.bundleId = TestBuild::testBundleId();
    workspace.launch("quillon.mac", 41);
    AppDelegate delegate(m_standIns.ports(), AppDelegate::Options());
    ASSERT_TRUE(delegate.applicationDidFinishLaunching());
    run();
    EXPECT_TRUE(TestBuild::keysYielded());
    EXPECT_TRUE(TestBuild::keysTagShown());
    workspace.terminate(41);
    EXPECT_FALSE(TestBuild::keysYielded());
}

// A health monitor of the test's own, over a simulated keyboard and workspace.
struct Health
{
    NotificationCenter center;
    platform::sim::SimInputEvents events;
    input::Shortcuts shortcuts{center, events};
    platform::sim::SimWorkspace workspace;
    input::HealthMonitor monitor{shortcuts, workspace};
    qint64 nextPid = 700;

    // A running monitor checks again when an application launches; a stopped one does not.
    bool running(VirtualTime& time)
    {
        time.advance(0);
        const int before = monitor.checksStarted();
        workspace.launch({.bundleId = QStringLiteral("org.example.Other"), .pid = nextPid++});
        time.advance(0);
        return monitor.checksStarted() > before;
    }
};

TEST_F(AppLaunch, ShowingTheMainWindowStartsTheHealthMonitor)
{
    m_defaults->setBool("onboardingDone", true);
    const struct
    {
        const char* name;
        double uptime;
        bool runningAfterLaunch;
    } cases[] = {{"a launch by the user", 1000.0, true}, {"a launch at login", 30.0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Health health;
        ControllerPorts ports = m_standIns.ports();
        ports.windows = std::make_shared<MainWindowAdapter>(
            ports.windows, [&]() -> input::HealthMonitor& { return health.monitor; });
        AppDelegate::Options options;
        options.systemUptime = [&c] { return c.uptime; };
        AppDelegate delegate(ports, options);
        ASSERT_TRUE(delegate.applicationDidFinishLaunching());
        EXPECT_EQ(health.running(m_time), c.runningAfterLaunch);
        // The user opens the main window later (from the menu, or by launching again).
        delegate.showMain();
        EXPECT_TRUE(health.running(m_time));
    }
}

} // namespace
} // namespace quillon::app::testing
