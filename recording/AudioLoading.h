#pragma once
// Decodes the first audio track of a media file (a session's recording, a file a diagnostic
// names) into 16 kHz mono 32-bit float samples.

#include "core/Result.h"
#include "recording/RecordingError.h"

#include <QString>

#include <vector>

namespace quillon {

using AudioSamples = Result<std::vector<float>, RecordingError>;

// Empty samples when the file has no audio track. RecordingError code 3 ("error.audioTrack")
// when the file cannot be opened or its track cannot be decoded, code 4 when reading fails
// part-way. Blocks; run it on a queue.
AudioSamples loadAudioSamples(const QString& path);

} // namespace quillon
