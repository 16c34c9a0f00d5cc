/*
 * Picks the audio implementation on each call, so a scoped replacement applies from the next call.
 */
#include "platform/AudioOutputs.h"

#include "platform/linux/PulseAudioOutputs.h"
#include "platform/sim/SimAudioOutputs.h"

namespace quillon::platform {

AudioOutputs& audioOutputs()
{
    return selectFacility<AudioOutputs, sim::SimAudioOutputs, PulseAudioOutputs>();
}

} // namespace quillon::platform
