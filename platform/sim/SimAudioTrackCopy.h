#pragma once
// The simulated desktop's recordings carry no container to copy from: no audio comes out.

#include "platform/AudioTrackCopy.h"

namespace quillon::platform::sim {

class SimAudioTrackCopy : public AudioTrackCopy
{
public:
    bool copyFirstAudioTrack(const QString&, const QString&) const override { return false; }
};

} // namespace quillon::platform::sim
