/*
 * Builds the general pool and ties it to a scope that stops it within a time bound.
 */
#include "core/GeneralPool.h"

#include "core/ProcessExit.h"

#include <algorithm>
#include <thread>

namespace quillon {

std::unique_ptr<WorkerExecutor> makeGeneralPool()
{
    // hardware_concurrency() returns 0 when the count is unknown; the result is then 2.
    const int threads = static_cast<int>(std::max(2u, std::thread::hardware_concurrency()));
    return std::make_unique<WorkerExecutor>(kGeneralPoolLabel, threads);
}

ScopedGeneralPool::ScopedGeneralPool()
    : m_pool(makeGeneralPool())
{
    m_inPlace.emplace(*m_pool);
}

ScopedGeneralPool::~ScopedGeneralPool()
{
    // Taken out of place before the stop, so pool() no longer hands out a pool that is ending.
    m_inPlace.reset();
    if (!m_pool->stop(kEndBound))
        keepToProcessEnd(std::shared_ptr<WorkerExecutor>(std::move(m_pool)));
}

} // namespace quillon
