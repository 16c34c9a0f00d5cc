#include "accessibility/WebAXSession.h"

#include "accessibility/WebAccessibility.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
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

class WebAXSessionTest : public testing::Test
{
protected:
    VirtualTime time;
    SimAccessibility sim;
    platform::sim::SimWorkspace workspace;
    std::shared_ptr<platform::MemoryDefaults> defaults =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedAccessibility scopedAccessibility{sim};
    platform::ScopedWorkspace scopedWorkspace{workspace};
    platform::ScopedSettings scopedSettings{defaults};
    QTemporaryDir bundles;
    std::shared_ptr<WebAXSession> session;

    void SetUp() override
    {
        QDir().mkpath(bundles.path() + "/Chat.app/Contents/Resources");
        QFile asar(bundles.path() + "/Chat.app/Contents/Resources/app.asar");
        ASSERT_TRUE(asar.open(QIODevice::WriteOnly));
        workspace.launch({.bundleId = "com.example.native", .pid = kNative});
        for (qint64 pid : {kChat, kOther})
            workspace.launch({.bundleId = QString("com.example.chat%1").arg(pid),
                              .pid = pid,
                              .bundlePath = bundles.path() + "/Chat.app"});
        sim.addWindow(sim.addApplication(kNative), QRectF(0, 0, 10, 10));
        for (qint64 pid : {kChat, kOther}) {
            SimNode app = sim.addApplication(pid);
            sim.addWindow(app, QRectF(0, 0, 10, 10));
            sim.setSetError(app, AXError::attributeUnsupported, AX::webAccessibilitySwitch());
        }
        session = WebAXSession::make(kOwnPid);
    }

    int turnOnAttempts(qint64 pid) const
    {
        int attempts = 0;
        for (const SimAXCall& call : sim.calls()) {
            attempts += call.kind == SimAXCall::Kind::set &&
                        call.node == sim.applicationNode(pid) &&
                        call.name == AX::webAccessibilitySwitch();
        }
        return attempts;
    }
    std::optional<bool> fallbackOf(qint64 pid)
    {
        return AX::boolAttribute(sim.handle(sim.applicationNode(pid)), AX::fallbackSwitch());
    }
    int storedRecords() const
    {
        return int(defaults->array("webAXTurnedOn").value_or(QVariantList{}).size());
    }
};

TEST_F(WebAXSessionTest, PrepareGoesOncePerAllowance)
{
    session->prepare(kOwnPid, true);
    time.runPending();
    EXPECT_TRUE(sim.calls().empty());

    sim.setSetError(sim.applicationNode(kNative), AXError::attributeUnsupported);
    session->prepare(kNative, false);
    session->prepare(kNative, false);
    time.runPending();
    EXPECT_EQ(turnOnAttempts(kNative), 1);
    // Nothing was turned on: the fallback allowance tries again, once.
    session->prepare(kNative, true);
    session->prepare(kNative, true);
    time.runPending();
    EXPECT_EQ(turnOnAttempts(kNative), 2);
}

TEST_F(WebAXSessionTest, SettlingLastsFourSecondsAfterTheSwitchTookEffect)
{
    session->prepare(kNative, true);
    EXPECT_TRUE(session->isSettling(kNative)); // queued
    time.runPending();
    EXPECT_EQ(session->turnedOn(kNative), AX::webAccessibilitySwitch());
    time.advance(3.9);
    EXPECT_TRUE(session->isSettling(kNative));
    time.advance(0.1);
    EXPECT_FALSE(session->isSettling(kNative));

    // A turn-on that switched nothing on settles as soon as it finished.
    sim.setAttribute(sim.applicationNode(kOther), AX::webAccessibilitySwitch(), true);
    session->prepare(kOther, true);
    time.runPending();
    EXPECT_FALSE(session->isSettling(kOther));
}

TEST_F(WebAXSessionTest, TheFallbackIsRememberedAndRestoredNoEarlierThanTheRecordingFloor)
{
    session->noteFrontApp(kChat);
    session->prepare(kChat, true);
    time.runPending();
    EXPECT_EQ(fallbackOf(kChat), true);
    EXPECT_EQ(storedRecords(), 1);

    session->setRecording(true);
    time.advance(599);
    EXPECT_EQ(fallbackOf(kChat), true);
    time.advance(1);
    EXPECT_EQ(fallbackOf(kChat), false);
    EXPECT_EQ(storedRecords(), 0);
    EXPECT_FALSE(session->turnedOn(kChat));
}

TEST_F(WebAXSessionTest, AfterADictationTheFallbackGoesAfterSixtySeconds)
{
    session->noteFrontApp(kChat);
    session->prepare(kChat, true);
    session->setRecording(true);
    time.runPending();
    session->dictationFinished(); // clears the floor
    time.advance(59);
    EXPECT_EQ(fallbackOf(kChat), true);
    time.advance(1);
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
    const Case cases[] = {
        {"negative counts as zero", -5, 0},
        {"not a number gives ten minutes", QString("abc"), 600},
        {"two minutes", 2.0, 120},
    };
    for (const Case& each : cases) {
        SCOPED_TRACE(each.label);
        defaults->setObject("keepWebAXMinutes", each.keep);
        session->prepare(kNative, false);
        time.runPending();
        ASSERT_EQ(session->turnedOn(kNative), AX::webAccessibilitySwitch());
        session->scheduleRestore(false);
        if (each.offAfter > 0) {
            time.advance(each.offAfter - 1);
            EXPECT_TRUE(session->turnedOn(kNative));
        }
        time.advance(1);
        EXPECT_FALSE(session->turnedOn(kNative));
        EXPECT_EQ(AX::boolAttribute(sim.handle(sim.applicationNode(kNative)),
                                    AX::webAccessibilitySwitch()),
                  false);
    }
}

TEST_F(WebAXSessionTest, ActivationRestoresTheFallbackEverywhereElse)
{
    session->applicationActivated(kChat);
    session->noteFrontApp(kChat);
    session->prepare(kChat, true);
    session->prepare(kOther, true);
    session->setRecording(false);
    time.runPending();
    session->dictationFinished();
    time.runPending();
    // Finishing restored everything but the front application.
    EXPECT_EQ(fallbackOf(kOther), false);
    EXPECT_EQ(fallbackOf(kChat), true);
    session->prepare(kOther, true);
    time.runPending();
    session->applicationActivated(kOther);
    time.runPending();
    EXPECT_EQ(fallbackOf(kChat), false);
    EXPECT_EQ(fallbackOf(kOther), true);
}

TEST_F(WebAXSessionTest, AScreenReaderKeepsEverythingOnButTheBookkeepingGoes)
{
    session->prepare(kChat, true);
    time.runPending();
    sim.setScreenReaderRunning(true);
    session->restoreAll(2.0);
    EXPECT_EQ(fallbackOf(kChat), true);
    EXPECT_FALSE(session->turnedOn(kChat));
    EXPECT_EQ(storedRecords(), 0);
}

TEST_F(WebAXSessionTest, ATargetThatCrashedCostsOnlyItsBookkeeping)
{
    session->prepare(kChat, true);
    time.runPending();
    sim.remove(sim.applicationNode(kChat));
    workspace.terminate(kChat);
    session->restoreAll(2.0);
    EXPECT_FALSE(session->turnedOn(kChat));
    EXPECT_EQ(storedRecords(), 0);
}

TEST_F(WebAXSessionTest, LeftoversOfACrashedRunAreRepairedAtLaunch)
{
    auto record = [](qint64 owner, qint64 pid, QVariantMap more = {}) {
        QVariantMap entry{{"owner", owner}, {"pid", pid}, {"attr", AX::fallbackSwitch()}};
        entry.insert(more);
        return QVariant(entry);
    };
    const qint64 gone = 999999; // no such owner process
    sim.setAttribute(sim.applicationNode(kChat), AX::fallbackSwitch(), true);
    sim.setAttribute(sim.applicationNode(kOther), AX::fallbackSwitch(), true);
    defaults->setObject(
        "webAXTurnedOn",
        QVariantList{
            record(gone, kChat, {{"bundle", "com.example.chat200"}}),
            record(gone, kOther, {{"bundle", "com.example.relaunched"}}), // another app now
            record(gone, 4242),                                           // not running
            QVariant(QVariantMap{{"owner", gone}, {"pid", kNative}}),     // no switch name
        });
    session->restoreLeftovers();
    time.runPending();
    EXPECT_EQ(fallbackOf(kChat), false);
    EXPECT_EQ(fallbackOf(kOther), true);
    EXPECT_EQ(storedRecords(), 0);

    // Without trust the record waits for a later launch.
    defaults->setObject("webAXTurnedOn",
                        QVariantList{record(gone, kOther, {{"bundle", "com.example.chat300"}})});
    sim.setTrusted(false);
    session->restoreLeftovers();
    time.runPending();
    EXPECT_EQ(storedRecords(), 1);
    EXPECT_EQ(fallbackOf(kOther), true);
}

} // namespace
} // namespace quillon
