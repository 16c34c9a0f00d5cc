#pragma once
// The samples of a RIFF WAVE file of 16-bit integer or 32-bit float PCM, as they are stored.

#include "platform/AudioBuffer.h"

#include <QString>

#include <optional>

namespace quillon::platform::sim {

struct WavData
{
    AudioFormat format;
    QByteArray samples; // interleaved, little-endian
};

// None when the file cannot be read or holds another kind of audio.
std::optional<WavData> readWav(const QString& path);

} // namespace quillon::platform::sim
