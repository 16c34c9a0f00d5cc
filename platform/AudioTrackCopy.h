#pragma once
// The sound of a recorded media file on its own: its first audio track copied into an MPEG-4
// audio file, samples unchanged, or encoded as AAC when that file cannot hold them as they are.

#include "platform/Facility.h"

#include <QString>

namespace quillon::platform {

class AudioTrackCopy
{
public:
    virtual ~AudioTrackCopy() = default;
    // False when the source cannot be read, has no audio track, or the copy cannot be written
    // (no partial copy is left at `destination` then). The source must be a regular file.
    virtual bool copyFirstAudioTrack(const QString& source, const QString& destination) const = 0;
};

// The selected desktop's copier.
AudioTrackCopy& audioTrackCopy();

// Test hook: puts a copier in place for one scope.
using ScopedAudioTrackCopy = ScopedFacility<AudioTrackCopy>;

} // namespace quillon::platform
