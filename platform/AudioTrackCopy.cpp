/*
 * Resolves the copier at each call: an active replacement first, then the simulated or FFmpeg one.
 */
#include "platform/AudioTrackCopy.h"

#include "platform/linux/FfmpegAudioTrackCopy.h"
#include "platform/sim/SimAudioTrackCopy.h"

namespace quillon::platform {

AudioTrackCopy& audioTrackCopy()
{
    return selectFacility<AudioTrackCopy, sim::SimAudioTrackCopy, FfmpegAudioTrackCopy>();
}

} // namespace quillon::platform
