#pragma once
// The first audio stream remuxed by libavformat into an "ipod" (M4A) container, without
// re-encoding; a codec that container cannot hold is encoded anew as AAC.

#include "platform/AudioTrackCopy.h"

namespace quillon::platform {

class FfmpegAudioTrackCopy : public AudioTrackCopy
{
public:
    bool copyFirstAudioTrack(const QString& source, const QString& destination) const override;
};

} // namespace quillon::platform
