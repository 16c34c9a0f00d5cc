/*
 * Checks the session that switches on web accessibility in other applications and switches it off
 * again later. A request is queued on the main loop; when it runs, the application takes the web
 * switch or, if it rejects that and the caller allows it, the fallback switch. What was switched
 * on is remembered in the session, and for the fallback also in the stored settings, so that a
 * later run can repair what a crashed one left behind. The tests run on simulated accessibility,
 * workspace and settings, and move virtual time to reach the moments of restoring.
 */
#include "accessibility/WebAXSession.h"

#include "accessibility/AccessibilityConsent.h"
#include "accessibility/WebAccessibility.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "platform/Process.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimWorkspace.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using platform::AXError;
using platform::sim::SimAccessibility;
using platform::sim::SimAXCall;
using platform::sim::SimNode;

constexpr qint64 kOwnPid = 1;
constexpr qint64 kNative = 100;
constexpr qint64 kChat = 200;  // Electron: rejects the web switch, takes the fallback
constexpr qint64 kOther = 300; // Electron too

// One native application that accepts the web switch, two that reject it, and a session for them.
// The session is declared last, so it is destroyed first, while the simulated platform is still
// installed.
class WebAXSessionTest : public testing::Test
{
protected:
    VirtualTime m_time;
    SimAccessibility m_sim;
    platform::sim::SimWorkspace m_workspace;
    std::shared_ptr<platform::MemoryDefaults> m_defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedAccessibility m_scopedAccessibility{m_sim};
    platform::ScopedWorkspace m_scopedWorkspace{m_workspace};
    platform::ScopedSettings m_scopedSettings{m_defaults};
    QTemporaryDir m_bundles;
    std::shared_ptr<WebAXSession> m_session;

    void SetUp() override
    {
        // Both chat applications share this bundle. Opening app.asar for writing creates it as an
        // empty file, so the bundle has the layout of an Electron application.
        QDir().mkpath(m_bundles.path() + "/Chat.app/Contents/Resources");
        QFile asar(m_bundles.path() + "/Chat.app/Contents/Resources/app.asar");
        ASSERT_TRUE(asar.open(QIODevice::WriteOnly));
        m_workspace.launch({.bundleId = "com.example.native", .pid = kNative});
        for (qint64 pid : {kChat, kOther})
            m_workspace.launch({.bundleId = QString("com.example.chat%1").arg(pid),
                                .pid = pid,
                                .bundlePath = m_bundles.path() + "/Chat.app"});
        m_sim.addWindow(m_sim.addApplication(kNative), QRectF(0, 0, 10, 10));
        for (qint64 pid : {kChat, kOther}) {
            SimNode app = m_sim.addApplication(pid);
            m_sim.addWindow(app, QRectF(0, 0, 10, 10));
            // Only the web switch is refused, so setting the fallback switch on these applications
            // still succeeds.
            m_sim.setSetError(app, AXError::attributeUnsupported, AX::webAccessibilitySwitch());
        }
        m_session = WebAXSession::make(kOwnPid);
    }

    // Counts the writes of the web switch to this application, whatever the value and whether or
    // not they succeeded.
    int turnOnAttempts(qint64 pid) const
    {
        int attempts = 0;
        for (const SimAXCall& call : m_sim.calls()) {
            attempts += call.kind == SimAXCall::Kind::set &&
                        call.node == m_sim.applicationNode(pid) &&
                        call.name == AX::webAccessibilitySwitch();
        }
        return attempts;
    }
    // Reads the switch from the application itself, not from what the session remembers, so a test
    // can tell a real restore from a cleared record.
    std::optional<bool> fallbackOf(qint64 pid)
    {
        return AX::boolAttribute(m_sim.handle(m_sim.applicationNode(pid)), AX::fallbackSwitch());
    }
    // A missing key counts as no records.
    int storedRecords() const
    {
        return int(m_defaults->array("webAXTurnedOn").value_or(QVariantList{}).size());
    }
};

TEST_F(WebAXSessionTest, PrepareGoesOncePerAllowance)
{
    // The session's own process is left alone: not a single accessibility call is made for it.
    m_session->prepare(kOwnPid, true);
    m_time.runPending();
    EXPECT_TRUE(m_sim.calls().empty());

    m_sim.setSetError(m_sim.applicationNode(kNative), AXError::attributeUnsupported);
    m_session->prepare(kNative, false);
    m_session->prepare(kNative, false);
    m_time.runPending();
    // The two requests without the fallback share one attempt. Allowing the fallback opens one
    // more, so the total becomes 2 and not 4.
    EXPECT_EQ(turnOnAttempts(kNative), 1);
    // Nothing was turned on: the fallback allowance tries again, once.
    m_session->prepare(kNative, true);
    m_session->prepare(kNative, true);
    m_time.runPending();
    EXPECT_EQ(turnOnAttempts(kNative), 2);
}

// An application that could not be reached when it was switched on (a browser gone from the
// accessibility bus for a moment) was not handled: the next request tries again and switches it
// on once it is back. One that answered and refused stays handled.
TEST_F(WebAXSessionTest, AnApplicationThatCouldNotBeReachedIsTriedAgainOnceItIsBack)
{
    constexpr qint64 kBrowser = 400;
    struct Case
    {
        const char* name;
        std::function<void(const SimNode&)> atFirst; // what the application does to the first
        std::optional<QString> turnedOnOnceBack;
    };
    const Case cases[] = {
        {"gone from the bus", [this](const SimNode& app) { m_sim.remove(app); },
         AX::webAccessibilitySwitch()},
        {"refused", [this](const SimNode& app) { m_sim.setSetError(app, AXError::cannotComplete); },
         std::nullopt},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.name);
        // Which applications were handled is remembered per session, so each case needs a new one.
        const std::shared_ptr<WebAXSession> session = WebAXSession::make(kOwnPid);
        each.atFirst(m_sim.addApplication(kBrowser));
        session->prepare(kBrowser, false);
        m_time.runPending();
        // Neither case may have switched anything on yet; otherwise the check after the return
        // would prove nothing.
        ASSERT_FALSE(session->turnedOn(kBrowser).has_value());

        // Adding the same pid again stands for the application's return. A request for a pid that
        // already answered with a refusal is not repeated, so the second case stays empty.
        m_sim.addWindow(m_sim.addApplication(kBrowser), QRectF(0, 0, 10, 10));
        session->prepare(kBrowser, false);
        m_time.runPending();
        EXPECT_EQ(session->turnedOn(kBrowser), each.turnedOnOnceBack);
    }
}

TEST_F(WebAXSessionTest, SettlingLastsFourSecondsAfterTheSwitchTookEffect)
{
    m_session->prepare(kNative, true);
    EXPECT_TRUE(m_session->isSettling(kNative)); // queued
    m_time.runPending();
    EXPECT_EQ(m_session->turnedOn(kNative), AX::webAccessibilitySwitch());
    // The four seconds run from the moment the queued turn-on was carried out: at 3.9 the
    // application is still settling, at 4.0 it is not.
    m_time.advance(3.9);
    EXPECT_TRUE(m_session->isSettling(kNative));
    m_time.advance(0.1);
    EXPECT_FALSE(m_session->isSettling(kNative));

    // A turn-on that switched nothing on settles as soon as it finished.
    m_sim.setAttribute(m_sim.applicationNode(kOther), AX::webAccessibilitySwitch(), true);
    m_session->prepare(kOther, true);
    m_time.runPending();
    EXPECT_FALSE(m_session->isSettling(kOther));
}

TEST_F(WebAXSessionTest, TheFallbackIsRememberedAndRestoredNoEarlierThanTheRecordingFloor)
{
    m_session->noteFrontApp(kChat);
    m_session->prepare(kChat, true);
    m_time.runPending();
    EXPECT_EQ(fallbackOf(kChat), true);
    EXPECT_EQ(storedRecords(), 1);

    // Recording holds the fallback for 600 seconds. At 599 it is still on; one second later it is
    // off, and its stored record and the session's memory of it go too.
    m_session->setRecording(true);
    m_time.advance(599);
    EXPECT_EQ(fallbackOf(kChat), true);
    m_time.advance(1);
    EXPECT_EQ(fallbackOf(kChat), false);
    EXPECT_EQ(storedRecords(), 0);
    EXPECT_FALSE(m_session->turnedOn(kChat));
}

TEST_F(WebAXSessionTest, AfterADictationTheFallbackGoesAfterSixtySeconds)
{
    m_session->noteFrontApp(kChat);
    m_session->prepare(kChat, true);
    m_session->setRecording(true);
    m_time.runPending();
    // From here 60 seconds count instead of the 600 that the recording set. Without this call the
    // fallback would still be on at the last check.
    m_session->dictationFinished(); // clears the floor
    m_time.advance(59);
    EXPECT_EQ(fallbackOf(kChat), true);
    m_time.advance(1);
    EXPECT_EQ(fallbackOf(kChat), false);
}

TEST_F(WebAXSessionTest, KeepMinutesDecideWhenEverythingGoes)
{
    struct Case
    {
        const char* label;
        QVariant keep;
        double offAfter;
    };
    // The setting is in minutes, the expected delay in seconds: 2.0 gives 120. A text that is no
    // number falls back to ten minutes, which is 600.
    const Case cases[] = {
        {"negative counts as zero", -5, 0},
        {"not a number gives ten minutes", QString("abc"), 600},
        {"two minutes", 2.0, 120},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        m_defaults->setObject("keepWebAXMinutes", each.keep);
        // Each case begins by switching the application on again, which works because the case
        // before it ended with everything restored.
        m_session->prepare(kNative, false);
        m_time.runPending();
        ASSERT_EQ(m_session->turnedOn(kNative), AX::webAccessibilitySwitch());
        m_session->scheduleRestore(false);
        // With a delay of zero there is no moment before the restore to look at, and offAfter - 1
        // would be negative.
        if (each.offAfter > 0) {
            m_time.advance(each.offAfter - 1);
            EXPECT_TRUE(m_session->turnedOn(kNative));
        }
        m_time.advance(1);
        EXPECT_FALSE(m_session->turnedOn(kNative));
        // Asks the application as well, since a session that merely forgot the switch would pass
        // the check above.
        EXPECT_EQ(AX::boolAttribute(m_sim.handle(m_sim.applicationNode(kNative)),
                                    AX::webAccessibilitySwitch()),
                  false);
    }
}

TEST_F(WebAXSessionTest, ActivationRestoresTheFallbackEverywhereElse)
{
    m_workspace.setFront(kChat);
    m_time.runPending();
    m_session->noteFrontApp(kChat);
    m_session->prepare(kChat, true);
    m_session->prepare(kOther, true);
    m_session->setRecording(false);
    m_time.runPending();
    // The end of the dictation restores every application but the front one, so kOther loses its
    // fallback at once and kChat keeps it.
    m_session->dictationFinished();
    m_time.runPending();
    // Finishing restored everything but the front application.
    EXPECT_EQ(fallbackOf(kOther), false);
    EXPECT_EQ(fallbackOf(kChat), true);
    // A restored application can be prepared again, so both have the fallback when the front
    // changes.
    m_session->prepare(kOther, true);
    m_time.runPending();
    // No call to the session follows. It hears of the activation from the workspace and then
    // restores kChat, which is no longer in front, while kOther keeps its fallback.
    m_workspace.setFront(kOther);
    m_time.runPending();
    EXPECT_EQ(fallbackOf(kChat), false);
    EXPECT_EQ(fallbackOf(kOther), true);
}

TEST_F(WebAXSessionTest, AKeyDownWithNoFrontApplicationKnownRestoresNothing)
{
    // With no front application in the workspace and none passed in, the session cannot tell which
    // one to spare, so it leaves both switched on and keeps both records.
    ASSERT_FALSE(m_workspace.frontApplication());
    m_session->prepare(kChat, true);
    m_session->prepare(kOther, true);
    m_time.runPending();
    m_session->noteFrontApp(std::nullopt);
    m_time.runPending();
    EXPECT_EQ(fallbackOf(kChat), true);
    EXPECT_EQ(fallbackOf(kOther), true);
    EXPECT_EQ(storedRecords(), 2);
}

TEST_F(WebAXSessionTest, AScreenReaderKeepsEverythingOnButTheBookkeepingGoes)
{
    m_session->prepare(kChat, true);
    m_time.runPending();
    // The switch stays on for the screen reader. The session and the stored list both forget the
    // application, so nothing is left that would switch it off later.
    m_sim.setScreenReaderRunning(true);
    m_session->restoreAll(2.0);
    EXPECT_EQ(fallbackOf(kChat), true);
    EXPECT_FALSE(m_session->turnedOn(kChat));
    EXPECT_EQ(storedRecords(), 0);
}

TEST_F(WebAXSessionTest, AfterTheUsersConsentTheWebSwitchStaysOnButTheFallbackIsRestored)
{
    // On Linux the web switch is the session's accessibility switch the user turned on.
    m_defaults->setBool(AX::kAccessibilityConsentKey, true);
    // The native application gets the web switch and the chat one the fallback, so a single
    // restoreAll() covers both kinds.
    m_session->prepare(kNative, false);
    m_session->prepare(kChat, true);
    m_time.runPending();
    ASSERT_EQ(m_session->turnedOn(kNative), AX::webAccessibilitySwitch());
    m_session->restoreAll(2.0);
    EXPECT_EQ(AX::boolAttribute(m_sim.handle(m_sim.applicationNode(kNative)),
                                AX::webAccessibilitySwitch()),
              true);
    EXPECT_EQ(fallbackOf(kChat), false);
    // The session forgets the web switch even though it leaves it on.
    EXPECT_FALSE(m_session->turnedOn(kNative));
}

TEST_F(WebAXSessionTest, ATargetThatCrashedCostsOnlyItsBookkeeping)
{
    m_session->prepare(kChat, true);
    m_time.runPending();
    // The application is gone from both the accessibility tree and the workspace, so there is
    // nothing to switch off. The record must go all the same, or it would outlive its application.
    m_sim.remove(m_sim.applicationNode(kChat));
    m_workspace.terminate(kChat);
    m_session->restoreAll(2.0);
    EXPECT_FALSE(m_session->turnedOn(kChat));
    EXPECT_EQ(storedRecords(), 0);
}

TEST_F(WebAXSessionTest, LeftoversOfACrashedRunAreRepairedAtLaunch)
{
    // Builds a stored record as another run would have left it. Entries in more are added to the
    // three basic ones and replace those with the same key.
    auto record = [](qint64 owner, qint64 pid, QVariantMap more = {}) {
        QVariantMap entry{{"owner", owner}, {"pid", pid}, {"attr", AX::fallbackSwitch()}};
        entry.insert(more);
        return QVariant(entry);
    };
    const qint64 gone = 999999; // no such owner process
    m_sim.setAttribute(m_sim.applicationNode(kChat), AX::fallbackSwitch(), true);
    m_sim.setAttribute(m_sim.applicationNode(kOther), AX::fallbackSwitch(), true);
    // Only the first record is acted on: its pid runs and the bundle matches. The second has the
    // pid but another bundle, so that application keeps its switch. All four are removed, because
    // none of them can be of use later. The applications here have no launch date and neither do
    // the records, so the launch does not tell them apart.
    m_defaults->setObject(
        "webAXTurnedOn",
        QVariantList{
            record(gone, kChat, {{"bundle", "com.example.chat200"}}),
            record(gone, kOther, {{"bundle", "com.example.relaunched"}}), // another app now
            record(gone, 4242),                                           // not running
            QVariant(QVariantMap{{"owner", gone}, {"pid", kNative}}),     // no switch name
        });
    m_session->restoreLeftovers();
    m_time.runPending();
    EXPECT_EQ(fallbackOf(kChat), false);
    EXPECT_EQ(fallbackOf(kOther), true);
    EXPECT_EQ(storedRecords(), 0);

    // Without trust the record waits for a later launch.
    m_defaults->setObject("webAXTurnedOn",
                          QVariantList{record(gone, kOther, {{"bundle", "com.example.chat300"}})});
    // This record matches the running application, so missing trust is the only thing that holds
    // the restore back. The switch stays on and the record stays stored.
    m_sim.setTrusted(false);
    m_session->restoreLeftovers();
    m_time.runPending();
    EXPECT_EQ(storedRecords(), 1);
    EXPECT_EQ(fallbackOf(kOther), true);
}

TEST_F(WebAXSessionTest, TheRecordNamesTheLaunchOfTheApplicationItSwitchedOn)
{
    m_workspace.terminate(kChat);
    // Starts the same pid again, now with a known launch date. The fraction .25 has an exact
    // binary form, so the record can be compared for equality, and a date cut to whole seconds
    // would fail.
    m_workspace.launch({.bundleId = "com.example.chat200",
                        .pid = kChat,
                        .bundlePath = m_bundles.path() + "/Chat.app",
                        .launchDate = 1'700'000'000.25});
    m_session->prepare(kChat, true);
    m_time.runPending();
    const QVariantList records = m_defaults->array("webAXTurnedOn").value_or(QVariantList{});
    ASSERT_EQ(records.size(), 1);
    const QVariantMap record = records.first().toMap();
    EXPECT_EQ(record.value("pid").toLongLong(), kChat);
    EXPECT_EQ(record.value("bundle").toString(), "com.example.chat200");
    EXPECT_EQ(record.value("launch").toDouble(), 1'700'000'000.25);
}

TEST_F(WebAXSessionTest, ALeftoverIsRestoredOnlyInTheLaunchThatLeftItAndNotWhileItsOwnerLives)
{
    constexpr double kLaunched = 1'700'000'000.0;
    // The test's own process serves as the other instance, because its pid is sure to be alive.
    const qint64 liveInstance = platform::process::currentPid();
    struct Case
    {
        const char* name;
        QVariantMap record;
        bool restored;
        bool kept;
    };
    const QVariantMap base{{"owner", 999999}, {"pid", kChat}, {"attr", AX::fallbackSwitch()},
                           {"bundle", "com.example.chat200"}};
    auto with = [&base](QVariantMap more) {
        QVariantMap record = base;
        record.insert(more);
        return record;
    };
    // A difference of 0.5 seconds still counts as the same launch, 1.0 does not, and an earlier
    // launch date does not either. A record without a launch does not match an application whose
    // launch is known. Records that do not match are dropped without touching the switch; only the
    // one whose owner still lives is kept, since that instance will restore it.
    const Case cases[] = {
        {"same launch, read a little apart", with({{"launch", kLaunched + 0.5}}), true, false},
        {"relaunched a second later", with({{"launch", kLaunched + 1.0}}), false, false},
        {"relaunched earlier", with({{"launch", kLaunched - 3.0}}), false, false},
        {"launch unknown then, known now", base, false, false},
        {"another live instance owns it",
         with({{"owner", liveInstance}, {"ownerBundle", "com.example.quillon"},
               {"launch", kLaunched}}),
         false, true},
    };
    m_workspace.launch({.bundleId = "com.example.quillon", .pid = liveInstance});
    m_workspace.terminate(kChat);
    m_workspace.launch({.bundleId = "com.example.chat200",
                        .pid = kChat,
                        .bundlePath = m_bundles.path() + "/Chat.app",
                        .launchDate = kLaunched});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A case before this one may have switched the fallback off, so it is switched on anew.
        // Setting the list replaces what the last case left in it.
        m_sim.setAttribute(m_sim.applicationNode(kChat), AX::fallbackSwitch(), true);
        m_defaults->setObject("webAXTurnedOn", QVariantList{c.record});
        m_session->restoreLeftovers();
        m_time.runPending();
        // The switch must read off exactly when the case expects a restore, and on in the other
        // cases.
        EXPECT_EQ(fallbackOf(kChat), !c.restored);
        EXPECT_EQ(storedRecords(), c.kept ? 1 : 0);
    }
}

} // namespace
} // namespace quillon
