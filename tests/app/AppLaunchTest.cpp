#include "ControllerFixture.h"

namespace quillon::app::testing {
namespace {

class AppLaunch : public ControllerFixture
{
};

TEST_F(AppLaunch, LaunchOrderAsTheStepsList)
{
    defaults->setBool("onboardingDone", true);
    AppDelegate::Options options;
    options.systemUptime = [] { return 1000.0; };
    AppDelegate delegate(standIns.ports(), options);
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
    EXPECT_EQ(defaults->integer("NSStatusItem Preferred Position Item-0"), 40);

    // A second launch leaves the stored position and the login item alone.
    defaults->setInteger("NSStatusItem Preferred Position Item-0", 7);
    standIns.windows->registered = false;
    AppDelegate again(standIns.ports(), options);
    trace().clear();
    again.applicationDidFinishLaunching();
    EXPECT_EQ(defaults->integer("NSStatusItem Preferred Position Item-0"), 7);
    EXPECT_TRUE(trace().matching("launchAtLogin.register").isEmpty());

    trace().clear();
    delegate.applicationWillTerminate();
    EXPECT_TRUE(trace().inOrder({"webax.restoreAll", "ducker.restore", "learner.settleAllAtQuit"}));
}

TEST_F(AppLaunch, ALaunchAtLoginOrAHandOverShowsNoMainWindow)
{
    defaults->setBool("onboardingDone", true);
    AppDelegate::Options atLogin;
    atLogin.systemUptime = [] { return 30.0; };
    AppDelegate delegate(standIns.ports(), atLogin);
    delegate.applicationDidFinishLaunching();
    EXPECT_TRUE(trace().matching("mainWindow.show").isEmpty());

    AppDelegate::Options handedOver;
    handedOver.handOverToRunningCopy = [] { return true; };
    AppDelegate second(standIns.ports(), handedOver);
    trace().clear();
    EXPECT_FALSE(second.applicationDidFinishLaunching());
    EXPECT_TRUE(trace().calls().isEmpty());
}

} // namespace
} // namespace quillon::app::testing
