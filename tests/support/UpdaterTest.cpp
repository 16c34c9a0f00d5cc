// The updater driven by the scripted engine in virtual time: each report of the engine and each
// request of the user moves the phase as the transition table says, a busy application queues
// the install behind one 2-second poll, and an install that does not end the application falls
// back to ready after 8 seconds when the engine offered a retry.
#include "support/Updater.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "platform/DebugLog.h"
#include "services/L.h"
#include "support/SimUpdateEngine.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::support;

namespace {

// The updater over a started scripted engine, in virtual time.
struct UpdaterScene
{
    // The body runs once all members are built, so the busy callback may already read its flag.
    // The engine is moved into the updater; sim and log are taken first because the local pointer
    // is null afterwards.
    UpdaterScene()
    {
        // The menu titles are compared as English text, which must not depend on the language of
        // the machine.
        m_localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        auto engine = std::make_unique<SimUpdateEngine>();
        sim = engine.get();
        log = engine->log();
        updater.start(std::move(engine), [this] { return busy; });
        // Runs what start left pending, so a test begins with the engine's start already in the
        // log; the comparisons skip that first entry.
        time.runPending();
    }

    UpdateDriver& engine() { return *sim->driver(); }
    // An update found by a background check, at the stage given.
    void found(UpdateState::Stage stage = UpdateState::Stage::notDownloaded)
    {
        // The reply is a callback that writes its name to the log when the updater calls it.
        // "reply.install" in a list of calls thus means that the updater told the engine to go on;
        // without it the reply was left unused.
        engine().showUpdateFound({QStringLiteral("2.0")}, {.stage = stage},
                                 sim->noting(QStringLiteral("reply.install")));
    }
    // What the engine does with the reply "install" when the update still has to be fetched.
    void fetched()
    {
        engine().showReadyToInstallAndRelaunch(sim->noting(QStringLiteral("install")));
    }
    // Reports an install under way and hands over a retry callback. Its own name in the log,
    // "retry", tells a second attempt from the first "install".
    void installerDidNotEndTheApplication()
    {
        engine().showInstallingUpdate(false, sim->noting(QStringLiteral("retry")));
    }

    // Declared ahead of the updater and therefore destroyed after it: the virtual clock is in
    // place before the updater can set a timer and still stands while the updater is torn down.
    VirtualTime time;
    LocalisationHooks m_localisation;
    bool busy = false;
    // Rows clear this before they call found, because that report already decides between fetching
    // at once and holding the update.
    bool writable = true;
    int mainWindowShown = 0;
    // Both callbacks capture this and read the members when called, so a scene must stay at its
    // address; a copy or move would leave the updater bound to the old one.
    Updater updater{{.showMainWindow = [this] { ++mainWindowShown; },
                     .isBundleWritable = [this] { return writable; }}};
    SimUpdateEngine* sim = nullptr;
    std::shared_ptr<SimUpdateEngine::Log> log;
};

class UpdaterInVirtualTime : public ::testing::Test, public UpdaterScene
{
};

// One path through the transition table: play acts on a new scene, then phase and calls are
// compared with what it left. Checks in the middle of a path sit inside play itself.
struct PhaseRow
{
    const char* label;
    std::function<void(UpdaterScene&)> play;
    UpdatePhase phase;
    // The engine's calls after its start, in order.
    QStringList calls;
};

TEST(UpdaterPhases, EachEventMovesThePhaseAsTheTransitionTableSays)
{
    using S = UpdateState::Stage;
    const std::vector<PhaseRow> rows = {
        {"information-only update: the engine's own window, phase unchanged",
         [](auto& f) {
             f.engine().showUpdateFound({QStringLiteral("2.0"), true}, {},
                                        f.sim->noting(QStringLiteral("reply.install")));
         },
         UpdatePhase::none,
         {QStringLiteral("standard.informationOnly")}},
        {"found while installing: ready, nothing fetched",
         [](auto& f) { f.found(S::installing); },
         UpdatePhase::ready,
         {QStringLiteral("standard.dismiss")}},
        {"found, program not writable: ready, held until asked",
         [](auto& f) {
             f.writable = false;
             f.found();
         },
         UpdatePhase::ready,
         {QStringLiteral("standard.dismiss")}},
        {"found, program writable: preparing, the engine fetches at once",
         [](auto& f) { f.found(); },
         UpdatePhase::preparing,
         {QStringLiteral("standard.dismiss"), QStringLiteral("reply.install")}},
        {"fetched: ready",
         [](auto& f) {
             f.found();
             f.fetched();
         },
         UpdatePhase::ready,
         {QStringLiteral("standard.dismiss"), QStringLiteral("reply.install")}},
        {"installs at quit: ready",
         [](auto& f) {
             EXPECT_TRUE(f.engine().willInstallUpdateOnQuit(
                 {QStringLiteral("2.0")}, f.sim->noting(QStringLiteral("installNow"))));
         },
         UpdatePhase::ready,
         {}},
        {"install asked while busy: queued",
         [](auto& f) {
             f.found();
             f.fetched();
             f.busy = true;
             f.updater.installWhenIdle();
         },
         UpdatePhase::queued,
         {QStringLiteral("standard.dismiss"), QStringLiteral("reply.install")}},
        {"install asked, held update: preparing, the engine fetches now",
         [](auto& f) {
             f.writable = false;
             f.found();
             // Asking for a held update uses the reply kept since found, so "reply.install" is
             // logged only now and the phase goes from ready to preparing.
             f.updater.installWhenIdle();
         },
         UpdatePhase::preparing,
         {QStringLiteral("standard.dismiss"), QStringLiteral("reply.install")}},
        {"held update fetched after the ask: installs by itself",
         [](auto& f) {
             f.writable = false;
             f.found();
             f.updater.installWhenIdle();
             // The ask made before the fetch still counts: once fetched, the engine gets "install"
             // with no second request from the user.
             f.fetched();
         },
         UpdatePhase::installing,
         {QStringLiteral("standard.dismiss"), QStringLiteral("reply.install"),
          QStringLiteral("install")}},
        {"install asked while idle: installing",
         [](auto& f) {
             f.found();
             f.fetched();
             f.updater.installWhenIdle();
         },
         UpdatePhase::installing,
         {QStringLiteral("standard.dismiss"), QStringLiteral("reply.install"),
          QStringLiteral("install")}},
        {"install for a relaunch: installing without the busy test",
         [](auto& f) {
             f.found();
             f.fetched();
             // Busy is true on purpose: installWhenIdle would queue here, while installIfReady
             // returns true and installs at once.
             f.busy = true;
             EXPECT_TRUE(f.updater.installIfReady());
         },
         UpdatePhase::installing,
         {QStringLiteral("standard.dismiss"), QStringLiteral("reply.install"),
          QStringLiteral("install")}},
        {"install for a relaunch of a held update: refused",
         [](auto& f) {
             f.writable = false;
             f.found();
             // Phase ready is not enough for installIfReady. A held update is ready without having
             // been fetched, so there is nothing to install yet; the refusal must also leave the
             // kept reply uncalled.
             EXPECT_FALSE(f.updater.installIfReady());
         },
         UpdatePhase::ready,
         {QStringLiteral("standard.dismiss")}},
        {"install for a relaunch while preparing: refused",
         [](auto& f) {
             f.found();
             EXPECT_FALSE(f.updater.installIfReady());
         },
         UpdatePhase::preparing,
         {QStringLiteral("standard.dismiss"), QStringLiteral("reply.install")}},
        {"the engine installs: installing",
         [](auto& f) { f.installerDidNotEndTheApplication(); },
         UpdatePhase::installing,
         {}},
        {"8 s after an install that did not end the application: ready, the retry next",
         [](auto& f) {
             f.found();
             f.fetched();
             f.updater.installWhenIdle();
             f.installerDidNotEndTheApplication();
             // With the fallback at 8 seconds this stops at 7.9, where the phase must still be
             // installing; the 0.1 below reaches 8.0 and brings ready. The next ask then runs the
             // engine's retry callback, not "install" a second time.
             f.time.advance(Updater::kInstallFallbackSeconds - 0.1);
             EXPECT_EQ(f.updater.phase(), UpdatePhase::installing);
             f.time.advance(0.1);
             EXPECT_EQ(f.updater.phase(), UpdatePhase::ready);
             f.updater.installWhenIdle();
         },
         UpdatePhase::installing,
         {QStringLiteral("standard.dismiss"), QStringLiteral("reply.install"),
          QStringLiteral("install"), QStringLiteral("retry")}},
        {"8 s after an install without a retry: still installing",
         [](auto& f) {
             f.found();
             f.fetched();
             f.updater.installWhenIdle();
             // 16 seconds pass, twice the fallback time, and nothing moves, because here the
             // engine handed over no retry.
             f.time.advance(Updater::kInstallFallbackSeconds * 2);
         },
         UpdatePhase::installing,
         {QStringLiteral("standard.dismiss"), QStringLiteral("reply.install"),
          QStringLiteral("install")}},
        {"dismissed: none",
         [](auto& f) {
             f.found();
             // A dismissal by the engine is passed on to its standard interface, hence the second
             // "standard.dismiss"; an abort or the end of a cycle adds no such call.
             f.engine().dismissUpdateInstallation();
         },
         UpdatePhase::none,
         {QStringLiteral("standard.dismiss"), QStringLiteral("reply.install"),
          QStringLiteral("standard.dismiss")}},
        {"aborted: none",
         [](auto& f) {
             f.found();
             f.engine().didAbort(QStringLiteral("gone"));
         },
         UpdatePhase::none,
         {QStringLiteral("standard.dismiss"), QStringLiteral("reply.install")}},
        {"end of the update cycle: none",
         [](auto& f) {
             f.found(S::installing);
             f.engine().didFinishUpdateCycle();
         },
         UpdatePhase::none,
         {QStringLiteral("standard.dismiss")}},
        {"install asked in phase none: nothing",
         [](auto& f) { f.updater.installWhenIdle(); },
         UpdatePhase::none,
         {}},
        {"install asked while preparing: nothing",
         [](auto& f) {
             f.found();
             f.updater.installWhenIdle();
         },
         UpdatePhase::preparing,
         {QStringLiteral("standard.dismiss"), QStringLiteral("reply.install")}},
    };
    for (const PhaseRow& row : rows) {
        SCOPED_TRACE(row.label);
        // A new scene for each row keeps the log, timers and phase of the row before out of this
        // one.
        auto fixture = std::make_unique<UpdaterScene>();
        row.play(*fixture);
        EXPECT_EQ(fixture->updater.phase(), row.phase);
        EXPECT_EQ(fixture->log->calls.mid(1), row.calls); // after "start"
    }
}

TEST_F(UpdaterInVirtualTime, AnInstallAskedWhileBusyWaitsOnOnePollAndRunsOnceIdle)
{
    found();
    fetched();
    busy = true;
    updater.installWhenIdle();
    // 1.5 of the 2 seconds have passed when the second ask comes. Had it restarted the poll, the
    // ticks would fall at 3.5, 5.5 and 7.5 seconds in place of 2, 4, 6 and 8, and the check at
    // 7.99 further down would find the update already installing.
    time.advance(Updater::kIdlePollSeconds * 0.75);
    updater.installWhenIdle(); // a second ask keeps the poll that runs
    updater.primaryAction();   // queued: shows the main window, adds no poll
    EXPECT_EQ(updater.phase(), UpdatePhase::queued);
    EXPECT_EQ(mainWindowShown, 1);
    EXPECT_TRUE(updater.idlePollRunning());
    EXPECT_EQ(time.pendingCount(), 1u); // one timer only

    // Moves from 1.5 to 6.0 seconds, over the ticks at 2, 4 and 6. The application is busy at each
    // of them, so the poll goes on and nothing is installed.
    time.advance(Updater::kIdlePollSeconds * 0.25 + 2 * Updater::kIdlePollSeconds);
    EXPECT_EQ(updater.phase(), UpdatePhase::queued);
    EXPECT_EQ(log->count(QStringLiteral("install")), 0);

    // Idle between two ticks: the next tick of the first poll installs.
    time.advance(Updater::kIdlePollSeconds * 0.5);
    busy = false;
    // Busy ended at 7.0 seconds, but the updater learns it only from a tick: at 7.99 the install
    // is still queued, at 8.0 it runs.
    time.advance(Updater::kIdlePollSeconds * 0.5 - 0.01);
    EXPECT_EQ(updater.phase(), UpdatePhase::queued);
    time.advance(0.01);
    EXPECT_EQ(updater.phase(), UpdatePhase::installing);
    EXPECT_EQ(log->count(QStringLiteral("install")), 1);
    EXPECT_FALSE(updater.idlePollRunning());
    time.advance(10 * Updater::kIdlePollSeconds);
    EXPECT_EQ(log->count(QStringLiteral("install")), 1);
}

TEST(UpdaterPhases, TheMenuItemTitleAndStateFollowThePhase)
{
    struct Row
    {
        const char* label;
        std::function<void(UpdaterScene&)> play;
        QString title;
        // True in none and ready, where the item offers a check or a restart; the other three
        // phases only show progress.
        bool enabled;
    };
    const std::vector<Row> rows = {
        {"none", [](auto&) {}, QStringLiteral("Check for Updates…"), true},
        {"preparing", [](auto& f) { f.found(); }, QStringLiteral("Preparing update…"), false},
        {"ready",
         [](auto& f) {
             f.found();
             f.fetched();
         },
         QStringLiteral("Restart to Update to 2.0"), true},
        {"queued",
         [](auto& f) {
             f.found();
             f.fetched();
             f.busy = true;
             f.updater.installWhenIdle();
         },
         QStringLiteral("Installs after dictating"), false},
        {"installing",
         [](auto& f) {
             f.found();
             f.fetched();
             f.updater.installWhenIdle();
         },
         QStringLiteral("Installing…"), false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        auto fixture = std::make_unique<UpdaterScene>();
        row.play(*fixture);
        const UpdateMenuState state = fixture->updater.menuState();
        EXPECT_EQ(state.title, row.title);
        EXPECT_EQ(state.enabled, row.enabled);
    }
}

// With a null engine the updater must take each of these calls without effect. The title equals
// that of phase none with an engine; only the enabled flag tells the two apart.
TEST(UpdaterWithoutFeed, StaysInertWithTheMenuItemDisabled)
{
    VirtualTime time;
    LocalisationHooks localisation;
    localisation.preferredLanguages = QStringList{QStringLiteral("en")};
    Updater updater;
    updater.start(nullptr, [] { return false; });
    time.runPending();
    updater.primaryAction();
    updater.checkInBackground();
    EXPECT_FALSE(updater.hasEngine());
    EXPECT_EQ(updater.phase(), UpdatePhase::none);
    EXPECT_EQ(updater.menuState().title, QStringLiteral("Check for Updates…"));
    EXPECT_FALSE(updater.menuState().enabled);
}

TEST_F(UpdaterInVirtualTime, AnErrorOfABackgroundCheckIsAcknowledgedAtOnceAndShownOnlyToTheUser)
{
    engine().showUpdaterError(QStringLiteral("offline"), sim->noting(QStringLiteral("ack")));
    EXPECT_EQ(log->calls.mid(1), QStringList{QStringLiteral("ack")});
    // Marks the check as the user's, so the next error goes to the engine's error display. Both
    // errors carry a callback named "ack", and the log holds that name once: the updater does not
    // call the second one itself.
    engine().showUserInitiatedUpdateCheck();
    engine().showUpdaterError(QStringLiteral("offline"), sim->noting(QStringLiteral("ack")));
    EXPECT_EQ(log->calls.mid(1),
              (QStringList{QStringLiteral("ack"), QStringLiteral("standard.checking"),
                           QStringLiteral("standard.error")}));
}

TEST_F(UpdaterInVirtualTime, ABackgroundCheckGoesToTheEngineOnlyWhileNoUpdateIsInHand)
{
    updater.checkInBackground();
    found();
    updater.checkInBackground();
    EXPECT_EQ(log->count(QStringLiteral("backgroundCheck")), 1);
}

// The lines the updater writes to the debug log, which the test build alone turns on.
struct DebugLogCapture
{
    QStringList lines;
    // The callback captures this, so a capture must not be moved. The order of the members matters
    // too: lines exists before sink can write to it, and inPlace is destroyed first, while sink
    // still exists.
    platform::DebugLogLines sink{[this](const QString& line) { lines << line; }};
    ScopedOverride<platform::DebugLogLines> inPlace{sink};
};

TEST(UpdaterLog, AnEngineThatDoesNotStartIsLogged)
{
    DebugLogCapture log;
    VirtualTime time;
    auto engine = std::make_unique<SimUpdateEngine>();
    // Must be set before the engine is moved away. The start then fails, the updater keeps no
    // engine, and this text ends the one line it logs.
    engine->startError = QStringLiteral("no feed");
    Updater updater;
    updater.start(std::move(engine), [] { return false; });
    time.runPending();
    EXPECT_FALSE(updater.hasEngine());
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("自动更新没能启动：no feed")});
}

TEST(UpdaterLog, OnlyTheErrorOfABackgroundCheckIsLogged)
{
    DebugLogCapture log;
    // Built after the capture, so a line written while the updater starts would be caught too and
    // would break the comparison with exactly one line.
    UpdaterScene scene;
    scene.engine().showUpdaterError(QStringLiteral("offline"), [] {});
    scene.engine().showUserInitiatedUpdateCheck();
    scene.engine().showUpdaterError(QStringLiteral("refused"), [] {});
    EXPECT_EQ(log.lines, QStringList{QStringLiteral("自动更新失败：offline")});
}

} // namespace
