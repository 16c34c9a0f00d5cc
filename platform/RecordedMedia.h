#pragma once
// What post-processing reads of a recorded session video: whether it carries sound, and still
// frames of it.

#include "platform/Facility.h"

#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>

namespace quillon::platform {

// The audio streams of a file, and the codec of the first as a four-character code (first
// character in the most significant byte; AAC is "aac "); none when it has no such code.
struct AudioTracks
{
    int count = 0;
    std::optional<std::uint32_t> firstCodec;
};

class RecordedMedia
{
public:
    virtual ~RecordedMedia() = default;
    // False when the file cannot be opened or has no audio stream.
    virtual bool hasAudioTrack(const QString& path) const = 0;
    // No tracks when the file cannot be opened.
    virtual AudioTracks audioTracks(const QString& path) const = 0;
    // The frame shown at `seconds`, or one within `tolerance` seconds of it; none when the file
    // cannot be decoded there. Blocks the calling thread; safe from several threads at once.
    virtual std::optional<QImage> frameAt(const QString& path, double seconds,
                                          double tolerance) const = 0;
};

// The selected desktop's reader.
RecordedMedia& recordedMedia();

// Test hook: puts a reader in place for one scope.
using ScopedRecordedMedia = ScopedFacility<RecordedMedia>;

} // namespace quillon::platform
