#include "platform/MediaDuration.h"

#include "platform/linux/FfmpegMediaDuration.h"
#include "platform/sim/SimMediaDuration.h"

namespace quillon::platform {

MediaDuration& mediaDuration()
{
    return selectFacility<MediaDuration, sim::SimMediaDuration, FfmpegMediaDuration>();
}

} // namespace quillon::platform
