#pragma once
// One buffer of captured microphone audio: interleaved samples in the format the device
// delivered, stamped with the host media time of its first frame.

#include <QByteArray>

#include <cstdint>

namespace quillon::platform {

enum class SampleType { Float32, Int16 };

struct AudioFormat
{
    int sampleRate = 0;
    int channels = 0;
    SampleType sampleType = SampleType::Float32;

    int bytesPerFrame() const
    {
        return channels * (sampleType == SampleType::Float32 ? 4 : 2);
    }
    bool isValid() const { return sampleRate > 0 && channels > 0; }
    friend bool operator==(const AudioFormat&, const AudioFormat&) = default;
};

struct AudioBuffer
{
    AudioFormat format;
    QByteArray data; // interleaved
    double hostTime = 0;

    std::int64_t frameCount() const
    {
        const int frameBytes = format.bytesPerFrame();
        return frameBytes > 0 ? data.size() / frameBytes : 0;
    }
    double duration() const
    {
        return format.sampleRate > 0 ? double(frameCount()) / format.sampleRate : 0;
    }
};

} // namespace quillon::platform
