#pragma once
// A recording cut off by the program's end (killed, crashed, the machine gone) made whole again:
// what its fragments hold up to the cut, copied as it is into a complete, unfragmented MP4 file,
// which then takes the cut file's place. The picture and the sound stay as they were captured.

#include "core/Result.h"

#include <QSize>
#include <QString>

#include <optional>

namespace quillon {

// The size of the recording's picture; none when the file cannot be read as a recording (missing,
// no media file, nothing captured before the cut) or holds no picture. Blocks; run it on a queue.
std::optional<QSize> recordedVideoSize(const QString& path);

// Leaves a complete file as it is; copies a cut one into a complete file beside it, which then
// replaces it. On failure the cut file stays untouched and no copy is left; the error names the
// file and what failed. Blocks; run it on a queue.
Status repairRecording(const QString& path);

} // namespace quillon
