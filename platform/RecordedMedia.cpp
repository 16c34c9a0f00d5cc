/*
 * Passes the simulated and FFmpeg readers to selectFacility, so callers depend only on the
 * interface.
 */
#include "platform/RecordedMedia.h"

#include "platform/linux/FfmpegRecordedMedia.h"
#include "platform/sim/SimRecordedMedia.h"

namespace quillon::platform {

RecordedMedia& recordedMedia()
{
    return selectFacility<RecordedMedia, sim::SimRecordedMedia, FfmpegRecordedMedia>();
}

} // namespace quillon::platform
