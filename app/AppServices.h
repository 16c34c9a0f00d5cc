#pragma once
// The application's services, owned by the entry for the life of the process: built in a fixed
// order (settings, paths, clock and executors, the desktop's connection, the on-device engine's
// compute threads, backend transport, vocabulary store, interface language, telemetry, crash
// reporter, test-build state, the on-device recogniser's host, the on-device model's download,
// the audio ducker, the access token's store, the contribution's queue, the paste check's reads,
// the paste-domain lists' cache, the web image memory, the screenshot thumbnails, the account,
// the health monitor, the microphone list, the web accessibility session and the paste
// controller) and torn down in reverse, so nothing is destroyed while something built after it
// can still use it. Each one is put in place where the rest of the program reaches it
// (platform::settings(), pool(), the desktop's reads (platform/DesktopConnection.h),
// ComputePool::shared(), httpTransport(), Vocabulary::store(), L(), trackEvent(),
// CrashReporter::shared(), TestBuildState::shared(), WhisperHost::shared(), LocalModel::shared(),
// AudioDucker::shared(), AccessTokenStore::shared(), contributeQueue(), the paste check's read
// queue, PasteDomains::store(), WebImageMemory's functions, ThumbCache::shared(),
// Account::shared(), healthMonitor(), sharedMicDevices(), WebAXSession::shared(),
// PasteController::shared()), the way a test puts in its replacements. The desktop's connection
// and the last five are built when first asked for, as building them reads the settings, the
// shortcuts or the desktop. The services that own a thread or an outside connection are among
// them, so their threads are stopped here rather than left to the destructors of static objects.
//
// The history (History::shared()) comes last and only when the application asks for it: it reads
// the usage log when it is made, which must follow the launch's move of a legacy support folder
// into place.
//
// Threading: built, stopped and destroyed on the main thread by the entry.

#include "accessibility/WebAXSession.h"
#include "account/AccessTokenStore.h"
#include "account/Account.h"
#include "contribution/UploadQueue.h"
#include "core/BuiltOnUse.h"
#include "core/GeneralPool.h"
#include "core/ScopedOverride.h"
#include "history/History.h"
#include "input/HealthMonitor.h"
#include "input/MicDevices.h"
#include "paste/PasteCheck.h"
#include "paste/PasteController.h"
#include "paste/PasteDomains.h"
#include "paste/WebImageMemory.h"
#include "platform/Defaults.h"
#include "platform/DesktopConnection.h"
#include "platform/whisper/ComputePool.h"
#include "recording/AudioDucker.h"
#include "services/CrashReporter.h"
#include "services/CurlTransport.h"
#include "services/L.h"
#include "services/TelemetryQueue.h"
#include "services/TestBuild.h"
#include "speech/LocalModel.h"
#include "speech/WhisperHost.h"
#include "ui/components/ThumbCache.h"
#include "vocabulary/Vocabulary.h"
#include "vocabulary/VocabularyStore.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillon::app {

class AppServices
{
public:
    // How long the teardown waits for work still running on the pool.
    static constexpr Seconds kWorkerStopBound{3.0};

    // The services in the order they are built.
    enum class Service {
        settings,
        pool,
        desktopConnection,
        computePool,
        transport,
        vocabulary,
        localisation,
        telemetry,
        crashReporter,
        testBuild,
        whisperHost,
        localModel,
        audioDucker,
        accessTokens,
        contributeQueue,
        pasteReads,
        pasteDomains,
        webImages,
        thumbnails,
        account,
        healthMonitor,
        microphones,
        webAccessibility,
        pasteController,
        history,
    };
    enum class Phase { built, tearingDown };
    // Told right after a service is built and right before it is torn down.
    using Lifecycle = std::function<void(Service, Phase)>;

    explicit AppServices(Lifecycle lifecycle = {});
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // Builds the history and puts it in place; once, after the legacy support folder moved.
    void buildHistory();

    // Lets the pool's running work end (at most `bound`; work not started is dropped), then
    // tears the services down in reverse order of building. True when everything ended; false
    // when some work still runs (on the pool, or a model loading on the recogniser host's
    // queue): its threads, and the services it may use, are left to the end of the process (the
    // vocabulary's saves are written either way). Runs once; the destructor calls it if needed.
    bool stop(Seconds bound = kWorkerStopBound);

private:
    template<typename T> T built(Service service, T value)
    {
        if (m_lifecycle)
            m_lifecycle(service, Phase::built);
        return value;
    }
    void tearingDown(Service service) const;
    template<typename Owned> void end(Service service, Owned& owned, bool destroy) const;

    Lifecycle m_lifecycle;
    // 1. settings: whatever store the entry left in place (the diagnostic isolation's, or the
    //    user's), kept alive until the end.
    std::shared_ptr<platform::Defaults> m_settings;
    // 2. paths are computed from the environment on use and own nothing.
    // 3. clock and executors: the system clock needs no owner; the pool does.
    std::unique_ptr<WorkerExecutor> m_pool;
    std::optional<ScopedOverride<WorkerExecutor>> m_poolInPlace;
    //    The connection to the desktop's display server the workspace reads through, built on
    //    first use; the workspace's watch ends before it goes.
    std::unique_ptr<platform::DesktopConnectionSlot> m_desktopConnection;
    std::optional<ScopedOverride<platform::DesktopConnectionSlot>> m_desktopConnectionInPlace;
    //    The on-device engine's compute threads, which decodes on the pool use.
    std::unique_ptr<whisper::ComputePool> m_computePool;
    std::optional<ScopedOverride<whisper::ComputePool>> m_computePoolInPlace;
    // 4. backend transport.
    std::unique_ptr<CurlTransport> m_transport;
    std::optional<ScopedOverride<HttpTransport>> m_transportInPlace;
    // 5. vocabulary store.
    std::shared_ptr<VocabularyStore> m_vocabulary;
    std::optional<Vocabulary::ScopedStore> m_vocabularyInPlace;
    // 6. the interface language and its tables.
    std::unique_ptr<Localisation> m_localisation;
    std::optional<ScopedOverride<Localisation>> m_localisationInPlace;
    // 7. the telemetry queue; its work on its serial queue holds it until that work ends.
    std::shared_ptr<TelemetryQueue> m_telemetry;
    std::optional<ScopedOverride<TelemetryQueue>> m_telemetryInPlace;
    // 8. the crash reporter, which forwards reports to telemetry.
    std::unique_ptr<CrashReporter> m_crashReporter;
    std::optional<ScopedOverride<CrashReporter>> m_crashReporterInPlace;
    // 9. whether a production build runs.
    std::unique_ptr<TestBuildState> m_testBuild;
    std::optional<ScopedOverride<TestBuildState>> m_testBuildInPlace;
    // 10. the on-device recogniser's host, with its queue.
    std::unique_ptr<WhisperHost> m_whisperHost;
    std::optional<ScopedOverride<WhisperHost>> m_whisperHostInPlace;
    // 11. the on-device model's download, with its thread.
    std::unique_ptr<LocalModel> m_localModel;
    std::optional<ScopedOverride<LocalModel>> m_localModelInPlace;
    // 12. the audio ducker, with its listener on the sound server's outputs, on a queue of its
    //     own: every call to it waits on the sound server.
    std::unique_ptr<WorkerExecutor> m_duckerQueue;
    std::unique_ptr<AudioDucker> m_audioDucker;
    std::optional<ScopedOverride<AudioDucker>> m_audioDuckerInPlace;
    // 13. the access token's store, over the keychain.
    std::unique_ptr<account::AccessTokenStore> m_accessTokens;
    std::optional<ScopedOverride<account::AccessTokenStore>> m_accessTokensInPlace;
    // 14. the contribution's serial queue and the paste check's read queue, each with its thread.
    std::unique_ptr<Contribute::ContributeQueue> m_contributeQueue;
    std::optional<ScopedOverride<Contribute::ContributeQueue>> m_contributeQueueInPlace;
    std::unique_ptr<PasteCheck::ReadQueue> m_pasteReads;
    std::optional<ScopedOverride<PasteCheck::ReadQueue>> m_pasteReadsInPlace;
    //     The paste-domain lists' cache and the web image memory, each with its file's writer
    //     queue.
    std::unique_ptr<PasteDomains::Store> m_pasteDomains;
    std::optional<ScopedOverride<PasteDomains::Store>> m_pasteDomainsInPlace;
    std::unique_ptr<WebImageMemory::Store> m_webImages;
    std::optional<ScopedOverride<WebImageMemory::Store>> m_webImagesInPlace;
    // 15. the screenshot thumbnails, with their queue.
    std::unique_ptr<ui::ThumbCache> m_thumbnails;
    std::optional<ScopedOverride<ui::ThumbCache>> m_thumbnailsInPlace;
    // 16. the account, the health monitor (with its check queue) and the microphone list (with its
    //     scan queue), each built on first use.
    std::unique_ptr<BuiltOnUse<account::Account>> m_account;
    std::optional<ScopedOverride<BuiltOnUse<account::Account>>> m_accountInPlace;
    std::unique_ptr<BuiltOnUse<input::HealthMonitor>> m_healthMonitor;
    std::optional<ScopedOverride<BuiltOnUse<input::HealthMonitor>>> m_healthMonitorInPlace;
    std::unique_ptr<BuiltOnUse<input::MicDevices>> m_microphones;
    std::optional<ScopedOverride<BuiltOnUse<input::MicDevices>>> m_microphonesInPlace;
    //     The web accessibility session, with its queue, built on first use.
    std::unique_ptr<BuiltOnUse<WebAXSession>> m_webAccessibility;
    std::optional<ScopedOverride<BuiltOnUse<WebAXSession>>> m_webAccessibilityInPlace;
    //     The paste controller on the general pasteboard, with its image and focus queues,
    //     built on first use: it uses the two stores above and the web accessibility session.
    std::unique_ptr<BuiltOnUse<PasteController>> m_pasteController;
    std::optional<ScopedOverride<BuiltOnUse<PasteController>>> m_pasteControllerInPlace;
    // 17. the history, built by buildHistory().
    std::unique_ptr<history::History> m_history;
    std::optional<ScopedOverride<history::History>> m_historyInPlace;
    bool m_stopped = false;
};

} // namespace quillon::app
