#pragma once
// Synthetic audio for the recording tests: tones, silence, and buffers in capture formats.

#include "platform/AudioBuffer.h"

#include <QString>

#include <cmath>
#include <cstdint>
#include <vector>

namespace quillon::testing {

inline std::vector<float> tone(double seconds, double hertz, float amplitude, int rate = 16000)
{
    std::vector<float> samples(std::size_t(seconds * rate));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = amplitude * float(std::sin(2 * M_PI * hertz * double(i) / rate));
    return samples;
}

inline void append(std::vector<float>& to, const std::vector<float>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}

// Interleaves the mono samples into a buffer of the format (every channel the same).
inline platform::AudioBuffer bufferOf(const std::vector<float>& mono, platform::AudioFormat format,
                                      double hostTime = 0)
{
    platform::AudioBuffer buffer{format, {}, hostTime};
    for (float x : mono)
        for (int c = 0; c < format.channels; ++c) {
            if (format.sampleType == platform::SampleType::Float32) {
                buffer.data.append(reinterpret_cast<const char*>(&x), 4);
            } else {
                const auto v = std::int16_t(std::lround(std::clamp(x, -1.0f, 1.0f) * 32767));
                buffer.data.append(reinterpret_cast<const char*>(&v), 2);
            }
        }
    return buffer;
}

// Writes 16-bit PCM WAVE.
bool writeWav(const QString& path, const std::vector<float>& mono, int rate);

} // namespace quillon::testing
