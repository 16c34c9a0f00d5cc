#pragma once
// The length of a recorded media file, read from its container.

#include "platform/Facility.h"
#include <QString>

#include <optional>

namespace quillon::platform {

class MediaDuration
{
public:
    virtual ~MediaDuration() = default;
    // Seconds; none when the file cannot be opened or names no finite length above 0.
    virtual std::optional<double> seconds(const QString& path) const = 0;
};

// The selected desktop's reader.
MediaDuration& mediaDuration();

// Test hook: puts a reader in place for one scope.
using ScopedMediaDuration = ScopedFacility<MediaDuration>;

} // namespace quillon::platform
