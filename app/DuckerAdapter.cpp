#include "app/DuckerAdapter.h"

#include "core/SharedResult.h"
#include "recording/AudioDucker.h"

#include <functional>
#include <memory>

namespace quillon::app {

namespace {

// Hands the work to the program's ducker on its own queue, which outlives the work posted to it.
void onDucker(std::function<void(AudioDucker&)> work)
{
    AudioDucker& ducker = AudioDucker::shared();
    ducker.executor().post([&ducker, work = std::move(work)] { work(ducker); });
}

} // namespace

void DuckerAdapter::duck(double after)
{
    onDucker([after](AudioDucker& ducker) { ducker.duck(after); });
}

void DuckerAdapter::restore()
{
    onDucker([](AudioDucker& ducker) { ducker.restore(); });
}

void DuckerAdapter::restoreAtQuit(double limitSeconds)
{
    auto restored = std::make_shared<SharedResult<void>>();
    onDucker([restored](AudioDucker& ducker) {
        ducker.restore();
        restored->succeed();
    });
    restored->waitFor(Seconds(limitSeconds));
}

} // namespace quillon::app
