#pragma once
// The samples of a RIFF WAVE file of 16-bit integer or 32-bit float PCM, as they are stored.

#include "core/Result.h"
#include "platform/AudioBuffer.h"

#include <QString>

namespace quillon::platform::sim {

struct WavData
{
    AudioFormat format;
    QByteArray samples; // interleaved, little-endian
};

// The file's samples. Fails as the file read does (core/Files.h), Malformed when it is no WAVE
// file or has no audio data after a format, Unsupported naming a format it does not read.
Result<WavData> readWav(const QString& path);

} // namespace quillon::platform::sim
