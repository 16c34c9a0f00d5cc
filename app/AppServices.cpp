#include "app/AppServices.h"

#include "vocabulary/Vocabulary.h"

#include <algorithm>
#include <thread>

namespace quillon::app {

namespace {

int poolThreadCount()
{
    return static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
}

} // namespace

AppServices::AppServices()
    : m_settings(platform::settings())
    , m_pool(std::make_unique<WorkerExecutor>("quillon.pool", poolThreadCount()))
    , m_transport(std::make_unique<CurlTransport>())
{
    m_poolInPlace.emplace(*m_pool);
    m_transportInPlace.emplace(*m_transport);
    m_vocabulary = Vocabulary::store();
}

AppServices::~AppServices()
{
    stop();
}

bool AppServices::stop(Seconds bound)
{
    if (m_stopped)
        return true;
    m_stopped = true;
    // The store's destructor writes saves still queued, so it goes while the rest still works.
    Vocabulary::setStore(nullptr);
    m_vocabulary.reset();
    m_transportInPlace.reset();
    m_transport.reset();
    m_poolInPlace.reset();
    if (m_pool->stop(bound)) {
        m_pool.reset();
        m_settings.reset();
        return true;
    }
    // Its threads still run work that refers to it: it must outlive them, to the process's end.
    (void)m_pool.release();
    m_settings.reset();
    return false;
}

} // namespace quillon::app
