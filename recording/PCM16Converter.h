#pragma once
// Turns captured microphone buffers into the one form both recognisers read: 16 kHz, mono,
// signed 16-bit samples in native byte order. The resampler is kept while the input format
// stays the same, so its filter state runs on across buffers, and rebuilt when it changes; it
// is never flushed.
//
// Used by one caller at a time (the recorder's sample queue); each recogniser owns its own.

#include "platform/AudioBuffer.h"

#include <QByteArray>

#include <cstdint>
#include <optional>

struct SwrContext;

namespace quillon {

class PCM16Converter
{
public:
    static constexpr int kOutputRate = 16000;
    // Spare frames in the output beyond what the rate ratio gives.
    static constexpr int kSpareFrames = 64;

    PCM16Converter();
    ~PCM16Converter();
    PCM16Converter(const PCM16Converter&) = delete;
    PCM16Converter& operator=(const PCM16Converter&) = delete;

    // The converted bytes (twice the frame count, never empty), or none when the buffer cannot
    // be converted or gives no output yet.
    std::optional<QByteArray> convert(const platform::AudioBuffer& buffer);

    // Output frames made room for: frames × 16000 ÷ rate, whole part, plus 64.
    static std::int64_t outputCapacity(std::int64_t frames, int sampleRate);

    // The input format of the resampler in use; none before the first buffer or after a
    // refused format.
    std::optional<platform::AudioFormat> inputFormat() const;
    // How many resamplers were built so far.
    int builds() const { return m_builds; }

private:
    bool prepare(const platform::AudioFormat& format);

    SwrContext* m_resampler = nullptr;
    std::optional<platform::AudioFormat> m_inputFormat;
    int m_builds = 0;
};

} // namespace quillon
