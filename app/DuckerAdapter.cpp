#include "app/DuckerAdapter.h"

#include "recording/AudioDucker.h"

namespace quillon::app {

void DuckerAdapter::duck(double after)
{
    AudioDucker::shared().duck(after);
}

void DuckerAdapter::restore()
{
    AudioDucker::shared().restore();
}

} // namespace quillon::app
