#include "app/AppServices.h"

#include "core/ProcessExit.h"
#include "platform/Workspace.h"
#include "vocabulary/Vocabulary.h"

namespace quillon::app {

namespace {

// Puts a service in place for as long as the slot holds it.
template<typename Interface, typename Owned>
void putInPlace(std::optional<ScopedOverride<Interface>>& slot, Owned& owned)
{
    slot.emplace(*owned);
}

// The diagnostic isolation's store when one is in place, else one over the user's files.
std::shared_ptr<VocabularyStore> vocabularyStoreToServe()
{
    std::shared_ptr<VocabularyStore> isolated = Vocabulary::ScopedStore::active();
    return isolated ? isolated : VocabularyStore::shared();
}

} // namespace

AppServices::AppServices(Lifecycle lifecycle)
    : m_lifecycle(std::move(lifecycle))
    , m_settings(built(Service::settings, platform::settings()))
    , m_pool(built(Service::pool, makeGeneralPool()))
{
    putInPlace(m_poolInPlace, m_pool);
    m_desktopConnection = built(Service::desktopConnection, platform::makeDesktopConnectionSlot());
    putInPlace(m_desktopConnectionInPlace, m_desktopConnection);
    m_computePool =
        built(Service::computePool,
              std::make_unique<whisper::ComputePool>(whisper::ComputePool::defaultThreadCount(),
                                                     whisper::ComputePool::physicalCoreCount()));
    putInPlace(m_computePoolInPlace, m_computePool);
    m_transport = built(Service::transport, std::make_unique<CurlTransport>());
    putInPlace(m_transportInPlace, m_transport);
    m_vocabulary = built(Service::vocabulary, vocabularyStoreToServe());
    m_vocabularyInPlace.emplace(m_vocabulary);
    m_localisation = built(Service::localisation, std::make_unique<Localisation>());
    putInPlace(m_localisationInPlace, m_localisation);
    m_telemetry =
        built(Service::telemetry, std::make_shared<TelemetryQueue>(TelemetryQueue::queueFile()));
    putInPlace(m_telemetryInPlace, m_telemetry);
    m_crashReporter = built(Service::crashReporter, std::make_unique<CrashReporter>());
    putInPlace(m_crashReporterInPlace, m_crashReporter);
    m_testBuild = built(Service::testBuild, std::make_unique<TestBuildState>());
    putInPlace(m_testBuildInPlace, m_testBuild);
    m_whisperHost = built(Service::whisperHost, std::make_unique<WhisperHost>());
    putInPlace(m_whisperHostInPlace, m_whisperHost);
    m_localModel = built(Service::localModel, std::make_unique<LocalModel>());
    putInPlace(m_localModelInPlace, m_localModel);
    m_duckerQueue = std::make_unique<WorkerExecutor>(AudioDucker::kQueueLabel, 1);
    m_audioDucker = built(Service::audioDucker, std::make_unique<AudioDucker>(*m_duckerQueue));
    putInPlace(m_audioDuckerInPlace, m_audioDucker);
    m_accessTokens = built(Service::accessTokens, std::make_unique<account::AccessTokenStore>());
    putInPlace(m_accessTokensInPlace, m_accessTokens);
    m_contributeQueue =
        built(Service::contributeQueue, std::make_unique<Contribute::ContributeQueue>());
    putInPlace(m_contributeQueueInPlace, m_contributeQueue);
    m_pasteReads = built(Service::pasteReads, std::make_unique<PasteCheck::ReadQueue>());
    putInPlace(m_pasteReadsInPlace, m_pasteReads);
    m_pasteDomains = built(Service::pasteDomains, std::make_unique<PasteDomains::Store>());
    putInPlace(m_pasteDomainsInPlace, m_pasteDomains);
    m_webImages = built(Service::webImages, std::make_unique<WebImageMemory::Store>());
    putInPlace(m_webImagesInPlace, m_webImages);
    m_thumbnails = built(Service::thumbnails, std::make_unique<ui::ThumbCache>());
    putInPlace(m_thumbnailsInPlace, m_thumbnails);
    m_account = built(Service::account, std::make_unique<BuiltOnUse<account::Account>>());
    putInPlace(m_accountInPlace, m_account);
    m_healthMonitor =
        built(Service::healthMonitor, std::make_unique<BuiltOnUse<input::HealthMonitor>>());
    putInPlace(m_healthMonitorInPlace, m_healthMonitor);
    m_microphones = built(Service::microphones, std::make_unique<BuiltOnUse<input::MicDevices>>());
    putInPlace(m_microphonesInPlace, m_microphones);
    m_webAccessibility =
        built(Service::webAccessibility,
              std::make_unique<BuiltOnUse<WebAXSession>>(&WebAXSession::forThisProcess));
    putInPlace(m_webAccessibilityInPlace, m_webAccessibility);
    m_pasteController =
        built(Service::pasteController, std::make_unique<BuiltOnUse<PasteController>>());
    putInPlace(m_pasteControllerInPlace, m_pasteController);
}

void AppServices::buildHistory()
{
    if (m_history || m_stopped)
        return;
    m_history = built(Service::history, std::make_unique<history::History>());
    putInPlace(m_historyInPlace, m_history);
}

AppServices::~AppServices()
{
    stop();
}

void AppServices::tearingDown(Service service) const
{
    if (m_lifecycle)
        m_lifecycle(service, Phase::tearingDown);
}

// Destroys a service, or, while work still runs on the pool that may hold it, leaves it to the
// end of the process.
template<typename Owned> void AppServices::end(Service service, Owned& owned, bool destroy) const
{
    tearingDown(service);
    if (destroy)
        owned.reset();
    else
        keepToProcessEnd(std::move(owned));
}

bool AppServices::stop(Seconds bound)
{
    if (m_stopped)
        return true;
    m_stopped = true;
    // Work running on the pool may use any service, so it ends first: the pool takes no more,
    // drops what has not started and gives what runs at most `bound`. A model still loading on
    // the recogniser host's queue may use them too, and the host would wait for it as it goes.
    // So may the work on the services' own queues; all of them share the one bound.
    const auto giveUp = std::chrono::steady_clock::now() + bound;
    const auto left = [&] { return Seconds(giveUp - std::chrono::steady_clock::now()); };
    const bool poolEnded = m_pool->stop(bound);
    const bool contributionEnded = m_contributeQueue->stop(left());
    const bool readsEnded = m_pasteReads->stop(left());
    const bool duckingEnded = m_duckerQueue->stop(left());
    const bool workEnded =
        poolEnded && contributionEnded && readsEnded && !m_whisperHost->isLoading();
    if (m_history) {
        m_historyInPlace.reset();
        end(Service::history, m_history, workEnded);
    }
    // Each joins its queue's thread after the work under way there.
    m_pasteControllerInPlace.reset();
    end(Service::pasteController, m_pasteController, workEnded);
    m_webAccessibilityInPlace.reset();
    end(Service::webAccessibility, m_webAccessibility, workEnded);
    m_microphonesInPlace.reset();
    end(Service::microphones, m_microphones, workEnded);
    m_healthMonitorInPlace.reset();
    end(Service::healthMonitor, m_healthMonitor, workEnded);
    m_accountInPlace.reset();
    end(Service::account, m_account, workEnded);
    m_thumbnailsInPlace.reset();
    end(Service::thumbnails, m_thumbnails, workEnded);
    // Each writes what is queued for its file as it goes.
    m_webImagesInPlace.reset();
    end(Service::webImages, m_webImages, workEnded);
    m_pasteDomainsInPlace.reset();
    end(Service::pasteDomains, m_pasteDomains, workEnded);
    m_pasteReadsInPlace.reset();
    end(Service::pasteReads, m_pasteReads, readsEnded);
    m_contributeQueueInPlace.reset();
    end(Service::contributeQueue, m_contributeQueue, contributionEnded);
    m_accessTokensInPlace.reset();
    end(Service::accessTokens, m_accessTokens, workEnded);
    m_audioDuckerInPlace.reset();
    end(Service::audioDucker, m_audioDucker, workEnded && duckingEnded);
    if (duckingEnded)
        m_duckerQueue.reset();
    else
        keepToProcessEnd(std::move(m_duckerQueue));
    // Its destruction cancels a download still running and joins the download's thread.
    m_localModelInPlace.reset();
    tearingDown(Service::localModel);
    m_localModel.reset();
    m_whisperHostInPlace.reset();
    end(Service::whisperHost, m_whisperHost, workEnded);
    m_testBuildInPlace.reset();
    end(Service::testBuild, m_testBuild, workEnded);
    m_crashReporterInPlace.reset();
    end(Service::crashReporter, m_crashReporter, workEnded);
    m_telemetryInPlace.reset();
    // Shared with the work on its own queue, which keeps it until that work ends.
    tearingDown(Service::telemetry);
    m_telemetry.reset();
    m_localisationInPlace.reset();
    end(Service::localisation, m_localisation, workEnded);
    // The store's destructor writes saves still queued (on its own queue) and the work that
    // still uses it holds it, so it always goes.
    m_vocabularyInPlace.reset();
    tearingDown(Service::vocabulary);
    m_vocabulary.reset();
    m_transportInPlace.reset();
    end(Service::transport, m_transport, workEnded);
    m_computePoolInPlace.reset();
    end(Service::computePool, m_computePool, workEnded);
    // The workspace's watch reads through the connection from a thread of its own: it ends
    // first, and no read of the workspace reaches the connection once it has gone.
    platform::workspace().close();
    m_desktopConnectionInPlace.reset();
    end(Service::desktopConnection, m_desktopConnection, workEnded);
    m_poolInPlace.reset();
    // Its threads still run work that refers to it when it did not end.
    end(Service::pool, m_pool, workEnded);
    tearingDown(Service::settings);
    m_settings.reset();
    return workEnded;
}

} // namespace quillon::app
