/*
 * Decodes a whole file into memory, averages its channels into one and resamples when the file's
 * rate differs from the target. A failed open and a failed conversion throw the same error.
 */
#include "speech/StandInAudioFile.h"

#include "services/L.h"
#include "speech/LocalRecognitionError.h"

#include <samplerate.h>
#include <sndfile.h>

#include <memory>

namespace quillon {

namespace {

constexpr int kTargetRate = 16000;

[[noreturn]] void noAudioTrack()
{
    throw LocalRecognitionError(L(QStringLiteral("error.audioTrack")));
}

} // namespace

std::vector<float> loadAudioSamples(const QString& path)
{
    SF_INFO info{};
    std::unique_ptr<SNDFILE, int (*)(SNDFILE*)> file(
        sf_open(path.toLocal8Bit().constData(), SFM_READ, &info), sf_close);
    // A unique_ptr does not call its deleter on null, so a failed open needs no closing.
    if (!file || info.channels < 1 || info.samplerate < 1)
        noAudioTrack();
    std::vector<float> interleaved(std::size_t(info.frames) * std::size_t(info.channels));
    const sf_count_t read = sf_readf_float(file.get(), interleaved.data(), info.frames);
    // Sized by the frames actually read, which can be fewer than the header announces; a negative
    // count becomes zero.
    std::vector<float> mono(std::size_t(std::max<sf_count_t>(read, 0)));
    for (std::size_t frame = 0; frame < mono.size(); ++frame) {
        float sum = 0;
        for (int channel = 0; channel < info.channels; ++channel)
            sum += interleaved[frame * std::size_t(info.channels) + std::size_t(channel)];
        mono[frame] = sum / float(info.channels);
    }
    if (info.samplerate == kTargetRate || mono.empty())
        return mono;
    const double ratio = double(kTargetRate) / info.samplerate;
    // One second at 32 kHz has ratio 0.5 and gets 16000 + 64 places. The extra ones leave room for
    // rounding, and the resize below cuts the buffer to what was generated.
    std::vector<float> resampled(std::size_t(double(mono.size()) * ratio) + 64);
    SRC_DATA data{};
    data.data_in = mono.data();
    data.input_frames = long(mono.size());
    data.data_out = resampled.data();
    data.output_frames = long(resampled.size());
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0)
        noAudioTrack();
    resampled.resize(std::size_t(data.output_frames_gen));
    return resampled;
}

} // namespace quillon
