#include "ControllerFixture.h"
#include "app/MainWindowAdapter.h"
#include "input/HealthMonitor.h"
#include "platform/sim/SimInputEvents.h"
#include "platform/sim/SimWorkspace.h"
#include "services/TestBuild.h"
#include "tests/support/WorkspaceOnTime.h"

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
