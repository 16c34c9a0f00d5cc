/*
 * Converts audio buffers to mono 16-bit samples at kOutputRate. convert() checks the buffer,
 * bounds the output size and has prepare() supply a resampler, which is kept between calls so that
 * consecutive buffers join up.
 */
#include "recording/PCM16Converter.h"

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <climits>

namespace quillon {

using platform::AudioBuffer;
using platform::AudioFormat;
using platform::SampleType;

PCM16Converter::PCM16Converter() = default;

PCM16Converter::~PCM16Converter()
{
    swr_free(&m_resampler);
}

// An upper estimate: at an input rate of twice kOutputRate, 960 frames give 480 plus kSpareFrames,
// the spare covering rounding and held samples.
std::int64_t PCM16Converter::outputCapacity(std::int64_t frames, int sampleRate)
{
    return std::int64_t(double(frames) * kOutputRate / sampleRate) + kSpareFrames;
}

std::optional<AudioFormat> PCM16Converter::inputFormat() const
{
    return m_inputFormat;
}

bool PCM16Converter::prepare(const AudioFormat& format)
{
    // Only a change of format, or an earlier failure, leads to a new build; m_builds counts the
    // builds that succeeded.
    if (m_resampler && m_inputFormat == format)
        return true;
    swr_free(&m_resampler);
    m_inputFormat.reset();
    AVChannelLayout inLayout;
    av_channel_layout_default(&inLayout, format.channels);
    AVChannelLayout outLayout = AV_CHANNEL_LAYOUT_MONO;
    const AVSampleFormat inSamples =
        format.sampleType == SampleType::Float32 ? AV_SAMPLE_FMT_FLT : AV_SAMPLE_FMT_S16;
    SwrContext* resampler = nullptr;
    const int made = swr_alloc_set_opts2(&resampler, &outLayout, AV_SAMPLE_FMT_S16, kOutputRate,
                                         &inLayout, inSamples, format.sampleRate, 0, nullptr);
    av_channel_layout_uninit(&inLayout);
    if (made < 0 || swr_init(resampler) < 0) {
        swr_free(&resampler);
        return false;
    }
    m_resampler = resampler;
    m_inputFormat = format;
    ++m_builds;
    return true;
}

std::optional<QByteArray> PCM16Converter::convert(const AudioBuffer& buffer)
{
    const AudioFormat& format = buffer.format;
    // Has to come before outputCapacity(), which divides by the sample rate.
    if (!format.isValid())
        return std::nullopt;
    const std::int64_t frames = buffer.frameCount();
    if (frames == 0)
        return std::nullopt;
    const std::int64_t capacity = outputCapacity(frames, format.sampleRate);
    // The resampler counts frames in int; microphone buffers never come near that.
    if (frames > INT_MAX || capacity > INT_MAX / 2)
        return std::nullopt;
    if (!prepare(format))
        return std::nullopt;
    QByteArray output(capacity * 2, Qt::Uninitialized);
    auto* out = reinterpret_cast<uint8_t*>(output.data());
    const auto* in = reinterpret_cast<const uint8_t*>(buffer.data.constData());
    const int produced = swr_convert(m_resampler, &out, int(capacity), &in, int(frames));
    // No samples is no error in itself: the resampler may hold a short input back until the next
    // call.
    if (produced <= 0)
        return std::nullopt;
    // Cuts the uninitialised rest off; each mono sample takes two bytes, so 480 samples leave 960.
    output.truncate(qsizetype(produced) * 2);
    return output;
}

} // namespace quillon
