#include "app/DuckerAdapter.h"

#include "core/Executor.h"
#include "core/SharedResult.h"
#include "recording/AudioDucker.h"

namespace quillon::app {

struct DuckerAdapter::Ducking
{
    SerialQueue queue{"quillon.ducker"};
    // Belongs to the queue.
    AudioDucker ducker{queue};
};

DuckerAdapter::DuckerAdapter()
    : m_ducking(std::make_shared<Ducking>())
{
}

void DuckerAdapter::duck(double after)
{
    m_ducking->queue.post([ducking = m_ducking, after] { ducking->ducker.duck(after); });
}

void DuckerAdapter::restore()
{
    m_ducking->queue.post([ducking = m_ducking] { ducking->ducker.restore(); });
}

void DuckerAdapter::restoreAtQuit(double limitSeconds)
{
    auto restored = std::make_shared<SharedResult<void>>();
    m_ducking->queue.post([ducking = m_ducking, restored] {
        ducking->ducker.restore();
        restored->succeed();
    });
    restored->waitFor(Seconds(limitSeconds));
}

} // namespace quillon::app
