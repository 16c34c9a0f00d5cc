/*
 * Feeds synthetic buffers to PCM16Converter and checks the bytes that come out, the number of
 * resamplers it built and the input format it remembers. Signals come from tone and pass through
 * bufferOf, which gives them the rate, channel count and sample type under test. Each test makes
 * its own converter, as the build count and the remembered format belong to the object and carry
 * over from one convert call to the next.
 */
#include "recording/PCM16Converter.h"

#include "AudioSignals.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillon {
namespace {

using platform::AudioFormat;
using platform::SampleType;
using testing::bufferOf;
using testing::tone;

TEST(PCM16Converter, OutputCapacityAddsSpareFramesToTheRateRatio)
{
    // 480 frames at 48 kHz become 160 at 16 kHz, and 64 spare ones make 224. 1024 frames at 44.1
    // kHz become 371.5, rounded down to 371, which gives 435.
    EXPECT_EQ(PCM16Converter::outputCapacity(480, 48000), 224);
    EXPECT_EQ(PCM16Converter::outputCapacity(1024, 44100), 435);
}

TEST(PCM16Converter, ZeroFramesGiveNothingAndBuildNoResampler)
{
    PCM16Converter converter;
    EXPECT_FALSE(converter.convert(bufferOf({}, {48000, 1, SampleType::Float32})));
    EXPECT_EQ(converter.builds(), 0);
    EXPECT_FALSE(converter.inputFormat());
}

// Converting a second of a 440 Hz tone in pieces gives a second of 16 kHz audio at the tone's
// level, whatever the input's rate, channels and sample type.
TEST(PCM16Converter, ConvertsCaptureFormatsTo16kMono)
{
    const AudioFormat formats[] = {
        {48000, 1, SampleType::Float32}, {48000, 2, SampleType::Float32},
        {44100, 1, SampleType::Int16},   {44100, 2, SampleType::Float32},
        {16000, 1, SampleType::Int16},
    };
    for (const AudioFormat& format : formats) {
        SCOPED_TRACE(::testing::Message() << format.sampleRate << " Hz, " << format.channels
                                        << " channels, int16 " << (format.sampleType == SampleType::Int16));
        PCM16Converter converter;
        const std::vector<float> signal = tone(1.0, 440, 0.5f, format.sampleRate);
        // A piece is 10 ms, 441 frames at 44.1 kHz for instance, so a second goes through in 100
        // calls to one converter.
        const std::size_t piece = std::size_t(format.sampleRate / 100);
        QByteArray out;
        for (std::size_t at = 0; at + piece <= signal.size(); at += piece) {
            std::vector<float> part(signal.begin() + long(at), signal.begin() + long(at + piece));
            if (auto bytes = converter.convert(bufferOf(part, format))) {
                EXPECT_EQ(bytes->size() % 2, 0);
                EXPECT_GT(bytes->size(), 0);
                out += *bytes;
            }
        }
        EXPECT_EQ(converter.builds(), 1);
        const auto* samples = reinterpret_cast<const std::int16_t*>(out.constData());
        const qsizetype count = out.size() / 2;
        // The resampler holds back a few frames of its filter, never more than a buffer's worth.
        EXPECT_GE(count, 16000 - 160);
        EXPECT_LE(count, 16000);
        double sum = 0;
        // The first quarter is left out, so that the resampler's start doesn't weigh on the level.
        // A sine of amplitude 0.5 has an RMS of 0.5 ÷ √2, about 0.354.
        for (qsizetype i = count / 4; i < count; ++i)
            sum += double(samples[i]) * samples[i];
        const double rms = std::sqrt(sum / double(count - count / 4)) / 32768;
        EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.02);
    }
}

TEST(PCM16Converter, KeepsTheResamplerForOneFormatAndRebuildsOnAChange)
{
    PCM16Converter converter;
    const AudioFormat first{48000, 1, SampleType::Float32};
    const AudioFormat second{44100, 2, SampleType::Int16};
    const std::vector<float> piece = tone(0.02, 300, 0.3f, 48000);
    ASSERT_TRUE(converter.convert(bufferOf(piece, first)));
    ASSERT_TRUE(converter.convert(bufferOf(piece, first)));
    // Two buffers of the same format share one resampler; the change of rate, channels and sample
    // type below costs a second build.
    EXPECT_EQ(converter.builds(), 1);
    EXPECT_TRUE(converter.convert(bufferOf(tone(0.02, 300, 0.3f, 44100), second)));
    EXPECT_EQ(converter.builds(), 2);
    EXPECT_EQ(converter.inputFormat(), second);
}

TEST(PCM16Converter, RefusesABufferOfNoUsableFormat)
{
    PCM16Converter converter;
    // The buffer holds 160 samples, so it is the rate of 0 that gets it refused, not a lack of
    // frames.
    EXPECT_FALSE(converter.convert(bufferOf(tone(0.01, 300, 0.3f), {0, 1, SampleType::Float32})));
    EXPECT_EQ(converter.builds(), 0);
}

} // namespace
} // namespace quillon
