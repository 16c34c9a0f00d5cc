#pragma once
// Recorded media read with libavformat and libavcodec: the streams of the container, and a frame
// decoded from the key frame before the requested moment, converted with libswscale.

#include "platform/RecordedMedia.h"

namespace quillon::platform {

class FfmpegRecordedMedia : public RecordedMedia
{
public:
    bool hasAudioTrack(const QString& path) const override;
    AudioTracks audioTracks(const QString& path) const override;
    std::optional<QImage> frameAt(const QString& path, double seconds,
                                  double tolerance) const override;
};

} // namespace quillon::platform
