#include "app/AppServices.h"

#include "account/Account.h"
#include "app/ApplicationWiring.h"
#include "app/DuckerAdapter.h"
#include "app/scene/StandIns.h"
#include "core/Executor.h"
#include "input/HealthMonitor.h"
#include "paste/PasteController.h"
#include "paste/PasteDomains.h"
#include "paste/WebImageMemory.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/linux/X11Clients.h"
#include "platform/sim/SimAudioOutputs.h"
#include "speech/LocalModel.h"
#include "speech/ModelManifest.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/MockModelHub.h"
#include "tests/support/ScopedEnvironment.h"
#include "ui/settings/MicrophonePicker.h"
#include "vocabulary/Vocabulary.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gmock/gmock.h>

#include <gtest/gtest.h>

#include <functional>
#include <future>
#include <optional>
#include <set>
#include <thread>

using namespace quillon;
using app::AppServices;
using Service = AppServices::Service;
using Phase = AppServices::Phase;

namespace {

const std::vector<Service> kBuildOrder = {
    Service::settings,          Service::pool,
    Service::desktopConnection, Service::computePool,
    Service::transport,         Service::vocabulary,
    Service::localisation,      Service::telemetry,
    Service::crashReporter,     Service::testBuild,
    Service::whisperHost,       Service::localModel,
    Service::audioDucker,       Service::accessTokens,
    Service::contributeQueue,   Service::pasteReads,
    Service::pasteDomains,      Service::webImages,
    Service::thumbnails,        Service::account,
    Service::healthMonitor,     Service::microphones,
    Service::webAccessibility,  Service::pasteController,
    Service::history,
};

// Whether the service is the one the rest of the program reaches now; none for the settings and
// the vocabulary store, which have no slot to look at without making a store of their own.
std::optional<bool> inPlace(Service service)
{
    switch (service) {
    case Service::settings:
    case Service::vocabulary:
        return std::nullopt;
    case Service::pool:
        return ScopedOverride<WorkerExecutor>::active() != nullptr;
    case Service::desktopConnection:
        return ScopedOverride<platform::DesktopConnectionSlot>::active() != nullptr;
    case Service::computePool:
        return ScopedOverride<whisper::ComputePool>::active() != nullptr;
    case Service::transport:
        return ScopedOverride<HttpTransport>::active() != nullptr;
    case Service::localisation:
        return ScopedOverride<Localisation>::active() != nullptr;
    case Service::telemetry:
        return ScopedOverride<TelemetryQueue>::active() != nullptr;
    case Service::crashReporter:
        return ScopedOverride<CrashReporter>::active() != nullptr;
    case Service::testBuild:
        return ScopedOverride<TestBuildState>::active() != nullptr;
    case Service::whisperHost:
        return ScopedOverride<WhisperHost>::active() != nullptr;
    case Service::localModel:
        return ScopedOverride<LocalModel>::active() != nullptr;
    case Service::audioDucker:
        return ScopedOverride<AudioDucker>::active() != nullptr;
    case Service::accessTokens:
        return ScopedOverride<account::AccessTokenStore>::active() != nullptr;
    case Service::contributeQueue:
        return ScopedOverride<Contribute::ContributeQueue>::active() != nullptr;
    case Service::pasteReads:
        return ScopedOverride<PasteCheck::ReadQueue>::active() != nullptr;
    case Service::pasteDomains:
        return ScopedOverride<PasteDomains::Store>::active() != nullptr;
    case Service::webImages:
        return ScopedOverride<WebImageMemory::Store>::active() != nullptr;
    case Service::thumbnails:
        return ScopedOverride<ui::ThumbCache>::active() != nullptr;
    case Service::account:
        return ScopedOverride<BuiltOnUse<account::Account>>::active() != nullptr;
    case Service::healthMonitor:
        return ScopedOverride<BuiltOnUse<input::HealthMonitor>>::active() != nullptr;
    case Service::microphones:
        return ScopedOverride<BuiltOnUse<input::MicDevices>>::active() != nullptr;
    case Service::webAccessibility:
        return ScopedOverride<BuiltOnUse<WebAXSession>>::active() != nullptr;
    case Service::pasteController:
        return ScopedOverride<BuiltOnUse<PasteController>>::active() != nullptr;
    case Service::history:
        return ScopedOverride<history::History>::active() != nullptr;
    }
    return false;
}

// The threads of this process, by id.
std::set<QString> processThreads()
{
    const QStringList ids =
        QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    return {ids.begin(), ids.end()};
}

// A thread's id with its name, for a failure's message.
std::string threadName(const QString& id)
{
    QFile name(QStringLiteral("/proc/self/task/%1/comm").arg(id));
    const QByteArray read = name.open(QIODevice::ReadOnly) ? name.readAll().trimmed() : "gone";
    return id.toStdString() + " (" + read.toStdString() + ")";
}

// The services of a diagnostic run: settings in memory, folders in a temporary home and an
// isolated vocabulary store.
class AppServicesTest : public ::testing::Test
{
protected:
    ~AppServicesTest() override { VocabularyStore::discardAllIsolated(); }

    // The test main's pool is not the services': where they are gone, no pool is in place.
    ScopedOverride<WorkerExecutor> m_noTestPool = ScopedOverride<WorkerExecutor>::none();
    QTemporaryDir m_home;
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    Vocabulary::ScopedStore m_vocabulary{VocabularyStore::isolatedForSelfCheck()};
};

} // namespace

TEST_F(AppServicesTest, BuildsInItsOrderAndTearsDownInReverseWithTheEarlierStillInPlace)
{
    std::vector<Service> built;
    std::vector<Service> tornDown;
    {
        AppServices services([&](Service service, Phase phase) {
            if (phase == Phase::built) {
                built.push_back(service);
                return;
            }
            tornDown.push_back(service);
            SCOPED_TRACE(int(service));
            // What was built before it still works while it goes; what came after it is gone.
            const auto at = std::find(kBuildOrder.begin(), kBuildOrder.end(), service);
            for (auto earlier = kBuildOrder.begin(); earlier != at; ++earlier)
                EXPECT_NE(inPlace(*earlier), false) << int(*earlier);
            for (auto later = at + 1; later != kBuildOrder.end(); ++later)
                EXPECT_NE(inPlace(*later), true) << int(*later);
        });
        services.buildHistory();
        EXPECT_EQ(built, kBuildOrder);
        for (const Service service : kBuildOrder)
            EXPECT_NE(inPlace(service), false) << int(service);
        EXPECT_TRUE(tornDown.empty());
        EXPECT_TRUE(services.stop());
    }
    EXPECT_EQ(tornDown, std::vector<Service>(kBuildOrder.rbegin(), kBuildOrder.rend()));
    for (const Service service : kBuildOrder)
        EXPECT_NE(inPlace(service), true) << int(service);
}

TEST_F(AppServicesTest, TheProgramReachesTheServicesOwnInstances)
{
    AppServices services;
    EXPECT_EQ(&CrashReporter::shared(), ScopedOverride<CrashReporter>::active());
    EXPECT_EQ(&TestBuildState::shared(), ScopedOverride<TestBuildState>::active());
    EXPECT_EQ(TelemetryQueue::shared().get(), ScopedOverride<TelemetryQueue>::active());
    EXPECT_EQ(&pool(), ScopedOverride<WorkerExecutor>::active());
    EXPECT_EQ(&whisper::ComputePool::shared(), ScopedOverride<whisper::ComputePool>::active());
    EXPECT_EQ(&WhisperHost::shared(), ScopedOverride<WhisperHost>::active());
    EXPECT_EQ(&ui::ThumbCache::shared(), ScopedOverride<ui::ThumbCache>::active());
    EXPECT_EQ(&LocalModel::shared(), ScopedOverride<LocalModel>::active());
    EXPECT_EQ(&Contribute::contributeQueue(),
              ScopedOverride<Contribute::ContributeQueue>::active());
    EXPECT_EQ(&AudioDucker::shared(), ScopedOverride<AudioDucker>::active());
    EXPECT_EQ(&account::AccessTokenStore::shared(),
              ScopedOverride<account::AccessTokenStore>::active());
    EXPECT_EQ(&account::Account::shared(),
              &ScopedOverride<BuiltOnUse<account::Account>>::active()->get());
    EXPECT_EQ(&input::healthMonitor(),
              &ScopedOverride<BuiltOnUse<input::HealthMonitor>>::active()->get());
    EXPECT_EQ(&ui::sharedMicDevices(),
              &ScopedOverride<BuiltOnUse<input::MicDevices>>::active()->get());
    EXPECT_EQ(&WebAXSession::shared(), &ScopedOverride<BuiltOnUse<WebAXSession>>::active()->get());
    EXPECT_EQ(&PasteDomains::store(), ScopedOverride<PasteDomains::Store>::active());
    EXPECT_EQ(PasteController::shared().get(),
              &ScopedOverride<BuiltOnUse<PasteController>>::active()->get());
    CrashReporter& reporter = CrashReporter::shared();
    services.stop();
    EXPECT_NE(&CrashReporter::shared(), &reporter) << "the reporter went with the services";
}

// Work still running on the pool past the bound may use any service: they are left to it.
TEST_F(AppServicesTest, WorkStillRunningPastTheBoundKeepsTheServicesItUses)
{
    std::promise<void> release;
    std::promise<bool> finished;
    std::promise<void> started;
    {
        AppServices services;
        pool().post([&, gate = release.get_future().share()] {
            CrashReporter& reporter = CrashReporter::shared();
            TestBuildState& state = TestBuildState::shared();
            started.set_value();
            gate.wait();
            // Still alive: under the address sanitizer a destroyed one would be reported here.
            finished.set_value(!reporter.started() && !state.mainAppRunning() &&
                               L("account.expired") != "account.expired");
        });
        started.get_future().wait();
        EXPECT_FALSE(services.stop(Seconds{0.05}));
    }
    release.set_value();
    EXPECT_TRUE(finished.get_future().get());
}

// A model download still running when the services go is cancelled and its thread joined: the
// download has ended by the time the teardown returns.
TEST_F(AppServicesTest, TheTeardownEndsAModelDownloadAndJoinsItsThread)
{
    const QByteArray weights(4096, 'w');
    const ModelVariant slow{
        .name = "test_slow",
        .owner = "quillon-test",
        .repository = "slow",
        .revision = "main",
        .files = {{"weights.bin", weights.size(),
                   QCryptographicHash::hash(weights, QCryptographicHash::Sha256).toHex()}}};
    const std::string path = "/quillon-test/slow/resolve/main/weights.bin";
    quillon::testing::MockModelHub hub;
    hub.serve(path, weights);
    hub.trickle(path);
    quillon::testing::ScopedEnvironment hubAddress{"QUILLON_HUB", hub.address().toUtf8()};
    ScopedModelVariants variants({slow});
    platform::settings()->setString("whisperModel", slow.name);

    LocalModel::Download download;
    {
        AppServices services;
        download = LocalModel::start();
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (hub.requests().empty() && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
        ASSERT_FALSE(hub.requests().empty()) << "the transfer started";
        services.stop();
        EXPECT_TRUE(download->isSettled()) << "the download ended with the services";
    }
    EXPECT_FALSE(LocalModel::isDownloading());
    // What the download posted to the main thread as it ended finds no model in place there: it
    // is dropped, not the end of the process.
    QCoreApplication::sendPostedEvents();
}

// The contribution's queue is the services': its teardown stops it, joins its thread after the
// work under way, and lets go of the work still waiting (a retry due later).
TEST_F(AppServicesTest, TheTeardownEndsTheContributionQueueAndDropsItsWaitingWork)
{
    auto waiting = std::make_shared<int>(0);
    std::promise<void> ran;
    {
        AppServices services;
        Contribute::contributeQueue().post([&ran] { ran.set_value(); });
        Contribute::contributeQueue().postAfter(Seconds(3600), [waiting] { ++*waiting; });
        ran.get_future().wait();
        EXPECT_TRUE(services.stop());
    }
    EXPECT_EQ(waiting.use_count(), 1) << "the waiting retry went with its queue";
    EXPECT_EQ(*waiting, 0);
}

// Every thread the services start has ended when their teardown returns, those of the services
// built on first use (the health monitor's checks, the microphone list's scans, the web
// accessibility session's queue, the paste controller's queues) and of the paste stores' file
// writers among them.
TEST_F(AppServicesTest, NoThreadOfTheServicesOutlivesTheirTeardown)
{
    // The simulated desktop, whose facilities start no threads of their own.
    quillon::testing::ScopedEnvironment simulated{"QUILLON_PLATFORM", "sim"};
    const std::set<QString> before = processThreads();
    {
        AppServices services;
        input::healthMonitor().refresh(false);
        ui::sharedMicDevices().observe();
        EXPECT_FALSE(account::Account::shared().signedIn());
        WebAXSession::shared().restoreLeftovers();
        (void)PasteController::shared();
        WebImageMemory::record(QStringLiteral("example.com"), true, currentClock().wallTime());
        PasteDomains::saveCache({.reported = {QStringLiteral("example.com")}});
        services.buildHistory();
        EXPECT_TRUE(services.stop());
    }
    std::vector<std::string> left;
    for (const QString& thread : processThreads()) {
        if (!before.contains(thread))
            left.push_back(threadName(thread));
    }
    EXPECT_THAT(left, ::testing::IsEmpty());
}

// Outside the services, a service of theirs with a thread is reached only where a scoped one is
// in place: none is made of its own, to keep its thread until the process ends.
TEST_F(AppServicesTest, NoServiceWithAThreadIsMadeWithoutAnOwnerInPlace)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const struct
    {
        const char* service;
        std::function<void()> use;
    } cases[] = {
        {"health monitor", [] { input::healthMonitor().refresh(false); }},
        {"microphone list", [] { ui::sharedMicDevices().observe(); }},
        {"account", [] { (void)account::Account::shared().signedIn(); }},
        {"web accessibility session", [] { WebAXSession::shared().restoreLeftovers(); }},
        {"audio ducker", [] { (void)AudioDucker::shared().saved(); }},
        {"contribution queue", [] { Contribute::contributeQueue().post([] {}); }},
        {"thumbnail cache", [] { (void)ui::ThumbCache::shared(); }},
        {"on-device recogniser's host", [] { (void)WhisperHost::shared().isLoading(); }},
        {"on-device model's download", [] { (void)LocalModel::shared().failure(); }},
        {"on-device engine's compute pool", [] { (void)whisper::ComputePool::shared(); }},
        {"HTTP transport", [] { (void)httpTransport(); }},
        {"telemetry queue", [] { (void)TelemetryQueue::shared(); }},
        {"access token's store", [] { account::AccessTokenStore::shared().resetCache(); }},
        {"paste controller", [] { (void)PasteController::shared(); }},
        {"paste-domain lists' cache", [] { (void)PasteDomains::loadCache(); }},
        {"web image memory", [] { (void)WebImageMemory::load(); }},
        {"worker pool", [] { pool().post([] {}); }},
        {"X server connection", [] { (void)platform::x11ActiveApplication(); }},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.service);
        EXPECT_DEATH(each.use(), std::string("No ") + each.service + " in place");
    }
}

// One ducker: the dictation's port ducks with the services' own, which remembers the duck.
TEST_F(AppServicesTest, TheDictationDucksWithTheServicesDucker)
{
    platform::sim::SimAudioOutputs outputs; // another program plays on the built-in speakers
    platform::ScopedAudioOutputs useOutputs(outputs);
    AppServices services;
    app::DuckerAdapter port;
    port.duck(0);
    ASSERT_TRUE(quillon::testing::waitUntil(
        [&] { return outputs.device(QStringLiteral("sim-speakers"))->muted == true; }));
    const std::optional<AudioDucker::Saved> saved = AudioDucker::shared().saved();
    ASSERT_TRUE(saved.has_value()) << "the duck was made by a ducker of the port's own";
    EXPECT_EQ(saved->uid, QStringLiteral("sim-speakers"));
    port.restoreAtQuit(quillon::testing::kDeadlineMs / 1000.0);
    EXPECT_EQ(outputs.device(QStringLiteral("sim-speakers"))->muted, false);
}

// The usage log the history reads is the one the launch moved in with the legacy support folder.
TEST_F(AppServicesTest, TheApplicationsHistoryIsBuiltOnceTheLegacySupportFolderMoved)
{
    const QString legacy =
        QFileInfo(platform::paths::applicationSupport()).absolutePath() + "/Vantrel";
    ASSERT_TRUE(QDir().mkpath(legacy));
    QFile usage(legacy + "/usage.json");
    ASSERT_TRUE(usage.open(QIODevice::WriteOnly));
    usage.write(R"([{"key":"k@1","date":"2025-10-09T08:53:20Z","words":1,"typingSeconds":1.5,)"
                R"("duration":2,"shots":0,"points":0}])");
    usage.close();

    AppServices services;
    const app::StandInSet standIns;
    const app::ControllerPorts ports =
        app::applicationPorts(standIns.pill, [&services] { services.buildHistory(); });
    EXPECT_EQ(ScopedOverride<history::History>::active(), nullptr) << "built before the move";
    ports.records->migrateLegacy();
    ASSERT_NE(ScopedOverride<history::History>::active(), nullptr);
    EXPECT_EQ(&history::History::shared(), ScopedOverride<history::History>::active());
    ASSERT_EQ(history::History::shared().usage().size(), 1u);
    EXPECT_EQ(history::History::shared().usage().front().key, "k@1");
}
