#pragma once
// Media lengths read by libavformat from the container's header and streams.

#include "platform/MediaDuration.h"

namespace quillon::platform {

class FfmpegMediaDuration : public MediaDuration
{
public:
    std::optional<double> seconds(const QString& path) const override;
};

} // namespace quillon::platform
