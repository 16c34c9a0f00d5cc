#pragma once
// The application's services, owned by the entry for the life of the process: built in a fixed
// order (settings, paths, clock and executors, backend transport, vocabulary store) and torn
// down in reverse, so nothing is destroyed while something built after it can still use it.
// Each one is put in place where the rest of the program reaches it (platform::settings(),
// pool(), httpTransport(), Vocabulary::store()), the way a test puts in its replacements.
//
// Threading: built, stopped and destroyed on the main thread by the entry.

#include "core/ScopedOverride.h"
#include "core/WorkerExecutor.h"
#include "platform/Defaults.h"
#include "services/CurlTransport.h"
#include "vocabulary/VocabularyStore.h"

#include <memory>
#include <optional>

namespace quillon::app {

class AppServices
{
public:
    // How long the teardown waits for work still running on the pool.
    static constexpr Seconds kWorkerStopBound{3.0};

    AppServices();
    ~AppServices();
    AppServices(const AppServices&) = delete;
    AppServices& operator=(const AppServices&) = delete;

    // Stops the services in reverse order of building; the pool gets at most `bound` for the
    // work it still runs. True when everything ended; false when some work still runs: its
    // threads are left to the end of the process. Runs once; the destructor calls it if needed.
    bool stop(Seconds bound = kWorkerStopBound);

private:
    // 1. settings: whatever store the entry left in place (the diagnostic isolation's, or the
    //    user's), kept alive until the end.
    std::shared_ptr<platform::Defaults> m_settings;
    // 2. paths are computed from the environment on use and own nothing.
    // 3. clock and executors: the system clock needs no owner; the pool does.
    std::unique_ptr<WorkerExecutor> m_pool;
    std::optional<ScopedOverride<WorkerExecutor>> m_poolInPlace;
    // 4. backend transport.
    std::unique_ptr<CurlTransport> m_transport;
    std::optional<ScopedOverride<HttpTransport>> m_transportInPlace;
    // 5. vocabulary store.
    std::shared_ptr<VocabularyStore> m_vocabulary;
    bool m_stopped = false;
};

} // namespace quillon::app
