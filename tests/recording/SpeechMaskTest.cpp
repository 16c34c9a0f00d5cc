/*
 * Checks the way from audio samples to speech decisions: a file is loaded as 16 kHz mono, the
 * samples are cut into 30 ms frames, and each frame gets a level and a speech flag. From that mask
 * come the gain, the spans, the speech fraction and the trimmed range. Most tests of these later
 * steps build a mask by hand, so their expected numbers follow from frame positions alone; the
 * mask itself is tested on tones of known amplitude. One test runs the whole chain on synthesized
 * speech, and the last ones cover loading and its errors.
 */
#include "recording/AudioLoading.h"
#include "recording/HighPass.h"
#include "recording/RecordingError.h"
#include "recording/SpeechMask.h"

#include "AudioSignals.h"
#include "tests/support/SpecialFiles.h"

#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::append;
using testing::tone;

// 480 samples, which is 30 ms at 16 kHz. Frame f covers the time from f × 0.03 to (f + 1) × 0.03,
// and the expected times below are built on that.
constexpr int kFrame = SpeechMask::kFrameLength;

// Frames of a 1 kHz tone (which the 200 Hz high-pass lets through) at the given amplitudes.
std::vector<float> framesAt(const std::vector<float>& amplitudes)
{
    std::vector<float> samples;
    // A frame holds exactly 30 cycles of the tone, so its RMS is the amplitude divided by √2: 0.01
    // gives about 0.007.
    for (float amplitude : amplitudes)
        append(samples, tone(double(kFrame) / 16000, 1000, amplitude));
    return samples;
}

SpeechMask maskOfFlags(std::vector<bool> flags, float level = 0.01f)
{
    SpeechMask mask;
    // The size is read before the flags are moved from; the other way round there would be no
    // levels. Both vectors must have one entry per frame.
    mask.levels.assign(flags.size(), level);
    mask.speech = std::move(flags);
    return mask;
}

TEST(HighPass, CoefficientsFor200HzAt16k)
{
    const HighPass filter(200, 16000);
    // b0 and b2 are equal and b1 is minus twice that, so the three add up to zero: a constant
    // offset in the signal is removed entirely.
    EXPECT_FLOAT_EQ(filter.b0, 0.9459763f);
    EXPECT_FLOAT_EQ(filter.b2, 0.9459763f);
    EXPECT_FLOAT_EQ(filter.b1, -1.8919526f);
    EXPECT_FLOAT_EQ(filter.a1, -1.889032f);
    EXPECT_FLOAT_EQ(filter.a2, 0.8948734f);
}

// A started frame is dropped, not padded: 479 samples give none, and 1000 give two with 40 left
// over.
TEST(SpeechMask, CountsOnlyWholeFrames)
{
    EXPECT_EQ(speechMask(std::vector<float>(479, 0.1f)).frameCount(), 0u);
    EXPECT_EQ(speechMask(std::vector<float>(480, 0.1f)).frameCount(), 1u);
    EXPECT_EQ(speechMask(std::vector<float>(1000, 0.1f)).levels.size(), 2u);
}

TEST(SpeechMask, SilenceHasNoSpeechAndAGainOfOne)
{
    const SpeechMask mask = speechMask(std::vector<float>(16000, 0.0f));
    EXPECT_EQ(std::count(mask.speech.begin(), mask.speech.end(), true), 0);
    // With no speech there is no level to aim from, so the gain leaves the samples as they are.
    EXPECT_EQ(speechGain(mask), 1.0f);
    EXPECT_EQ(speechFraction(mask, {0, 1}), 0.0);
}

// 100 frames: ten silent, 89 quiet (RMS about 0.007), one loud. The floor at index 10 is a
// quiet frame, so the quiet frames stay below 3 × floor; only the loud one and its ±7 neighbours
// are speech. With the floor at index 0 (9 frames) the floor is silence and the quiet frames
// count as speech.
TEST(SpeechMask, FloorIsTheTenthPercentileOfTheSampleCount)
{
    std::vector<float> amplitudes(100, 0.01f);
    std::fill(amplitudes.begin(), amplitudes.begin() + 10, 0.0f);
    amplitudes[50] = 0.5f;
    const SpeechMask hundred = speechMask(framesAt(amplitudes));
    // 7 + 1 + 7 frames around the loud one, from 43 to 57.
    EXPECT_EQ(std::count(hundred.speech.begin(), hundred.speech.end(), true), 15);
    EXPECT_TRUE(hundred.speech[43]);
    EXPECT_TRUE(hundred.speech[57]);
    EXPECT_FALSE(hundred.speech[42]);

    std::vector<float> nine = {0.0f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f, 0.01f};
    std::vector<float> samples = framesAt(nine);
    // Pads with zeros to one sample short of ten frames. The tail is no whole frame, so there are
    // still nine and the floor stays at index 0.
    samples.resize(4799);
    const SpeechMask short9 = speechMask(samples);
    ASSERT_EQ(short9.frameCount(), 9u);
    // The eight quiet frames are speech on their own; the silent first one is included because the
    // widening reaches it.
    EXPECT_EQ(std::count(short9.speech.begin(), short9.speech.end(), true), 9);
}

TEST(SpeechMask, WideningIsClippedAtBothEnds)
{
    std::vector<float> amplitudes(30, 0.0f);
    amplitudes[1] = 0.05f;
    amplitudes[28] = 0.05f;
    const SpeechMask mask = speechMask(framesAt(amplitudes));
    for (int f = 0; f < 30; ++f) {
        SCOPED_TRACE(f);
        // Frame 1 widened by 7 would run from -6 to 8, and frame 28 from 21 to 35. What falls
        // outside 0 to 29 is cut off, and the frames from 9 to 20 stay silent.
        EXPECT_EQ(mask.speech[f], f <= 8 || f >= 21);
    }
}

TEST(SpeechMask, ACapBelowTheFloorLowersIt)
{
    // Everything at one level: the floor is that level and nothing stands out, unless a cap
    // below it lowers the threshold.
    const std::vector<float> samples = framesAt(std::vector<float>(40, 0.05f));
    const SpeechMask uncapped = speechMask(samples);
    EXPECT_EQ(std::count(uncapped.speech.begin(), uncapped.speech.end(), true), 0);
    // The frames' RMS is about 0.035. Three times their own floor is 0.106, which none reaches;
    // with the floor capped at 0.005 it is 0.015, which all pass. A cap of 1.0 lies above the
    // floor and changes nothing.
    const SpeechMask capped = speechMask(samples, 0.005f);
    EXPECT_EQ(std::count(capped.speech.begin(), capped.speech.end(), true), 40);
    const SpeechMask highCap = speechMask(samples, 1.0f);
    EXPECT_EQ(highCap.speech, uncapped.speech);
}

TEST(SpeechGain, TargetsTheMedianSpeechLevel)
{
    const struct
    {
        float median;
        float gain;
    } cases[] = {{0.01f, 10}, {0.0005f, 60}, {0.2f, 1}, {0.0f, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.median);
        SpeechMask mask = maskOfFlags({true, true, true, false}, c.median);
        mask.levels[3] = 0.9f; // not speech: ignored
        EXPECT_FLOAT_EQ(speechGain(mask), c.gain);
    }
    // An even count takes the upper middle value.
    SpeechMask even = maskOfFlags({true, true});
    even.levels = {0.01f, 0.02f};
    // 0.1 / 0.02. The lower value would give 10, and the mean of both about 6.7.
    EXPECT_FLOAT_EQ(speechGain(even), 5);
}

TEST(ApplyGain, SoftClipsOnlyAbove105)
{
    const std::vector<float> samples = {0.5f, -0.9f, 0.01f};
    // Up to 1.05 the samples come back exactly as they were, not even scaled; above it each is
    // multiplied and passed through tanh.
    EXPECT_EQ(applyGain(samples, 1.05f), samples);
    const std::vector<float> gained = applyGain(samples, 1.06f);
    for (std::size_t i = 0; i < samples.size(); ++i)
        EXPECT_FLOAT_EQ(gained[i], std::tanh(1.06f * samples[i]));
    // 0.5 × 60 is 30, whose tanh rounds to 1 in a float, so the bound has to include 1.
    for (float x : applyGain(samples, 60))
        EXPECT_LE(std::abs(x), 1.0f);
}

TEST(SpeechSpans, RunsOfSpeechFrames)
{
    const auto spans = speechSpans(maskOfFlags({false, true, true, false, true}));
    ASSERT_EQ(spans.size(), 2u);
    EXPECT_DOUBLE_EQ(spans[0].start, 0.03);
    EXPECT_DOUBLE_EQ(spans[0].end, 0.09);
    EXPECT_DOUBLE_EQ(spans[1].start, 0.12);
    // Speech that lasts to the end of the mask has no silent frame to close it; its span ends with
    // the last frame, 5 × 0.03.
    EXPECT_DOUBLE_EQ(spans[1].end, 0.15);
    EXPECT_TRUE(speechSpans(SpeechMask{}).empty());
}

// The end moves back to the end of the last speech in the range: frame 7 ends at 0.24. The start
// moves to the next onset, unless it is already one. At 0.03 the run has been going since frame 0,
// so the start skips to frame 5 at 0.15; if the range holds no later onset, it stays. A range
// without speech, or one that ends before it starts, is returned unchanged.
TEST(TrimToSpeech, Cases)
{
    // Frames: 0-2 speech, 3-4 silence, 5-7 speech, 8-9 silence.
    const SpeechMask mask = maskOfFlags(
        {true, true, true, false, false, true, true, true, false, false});
    const struct
    {
        const char* name;
        TimeRange range;
        TimeRange expected;
    } cases[] = {
        {"from zero keeps the first frame", {0, 0.3}, {0, 0.24}},
        {"inside an earlier run skips to the next onset", {0.03, 0.3}, {0.15, 0.24}},
        {"run lasting to the end keeps the first frame", {0.03, 0.09}, {0.03, 0.09}},
        {"silence inside gives the range", {0.09, 0.15}, {0.09, 0.15}},
        {"empty range", {0.2, 0.1}, {0.2, 0.1}},
        {"start in silence moves to speech", {0.1, 0.3}, {0.15, 0.24}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TimeRange trimmed = trimToSpeech(mask, c.range);
        EXPECT_NEAR(trimmed.start, c.expected.start, 1e-9);
        EXPECT_NEAR(trimmed.end, c.expected.end, 1e-9);
    }
    EXPECT_EQ(trimToSpeech(SpeechMask{}, {1, 2}), (TimeRange{1, 2}));
}

TEST(SpeechFraction, OfARange)
{
    const SpeechMask mask = maskOfFlags({true, false, true, true});
    EXPECT_DOUBLE_EQ(speechFraction(mask, {0, 0.12}), 0.75);
    EXPECT_DOUBLE_EQ(speechFraction(mask, {0.06, 0.06}), 0);
    // Without a mask everything counts as speech, while an empty range above counts as none;
    // neither divides by zero.
    EXPECT_DOUBLE_EQ(speechFraction(SpeechMask{}, {0, 1}), 1);
}

// Two spoken phrases with a second of silence between them: loaded back from WAV files through
// FFmpeg at 16 kHz, they give two groups of spans with the gap between them.
TEST(SpeechMask, FindsTheSilenceBetweenSpokenPhrases)
{
    QTemporaryDir dir;
    const QString first = dir.filePath(QStringLiteral("first.wav"));
    const QString second = dir.filePath(QStringLiteral("second.wav"));
    for (const auto& [path, text] : {std::pair{first, "please open the settings window"},
                                     std::pair{second, "and then close it again"}}) {
        // Needs espeak-ng on the path. execute() returns a negative number if it cannot be
        // started, so that fails here and not later as a puzzling loading error.
        ASSERT_EQ(QProcess::execute(QStringLiteral("espeak-ng"),
                                    {QStringLiteral("-w"), path, QString::fromLatin1(text)}),
                  0);
    }
    std::vector<float> samples = loadAudioSamples(first).value();
    const double firstLength = double(samples.size()) / 16000;
    ASSERT_GT(firstLength, 1.0);
    append(samples, std::vector<float>(16000, 0.0f));
    append(samples, loadAudioSamples(second).value());
    const SpeechMask mask = speechMask(samples);
    const std::vector<TimeRange> spans = speechSpans(mask);
    // At least two, not exactly: pauses between words can split a phrase into several spans. That
    // is why the widest gap is looked for below.
    ASSERT_GE(spans.size(), 2u);
    EXPECT_LT(spans.front().start, 0.3);
    // The widest gap is the inserted second, less the widening on both of its sides.
    double widest = 0, gapStart = 0;
    for (std::size_t i = 1; i < spans.size(); ++i)
        if (spans[i].start - spans[i - 1].end > widest) {
            widest = spans[i].start - spans[i - 1].end;
            gapStart = spans[i - 1].end;
        }
    // The widening takes 7 × 0.03 = 0.21 s from each side, so about 0.58 s of the inserted second
    // is left.
    EXPECT_GT(widest, 0.5);
    EXPECT_NEAR(gapStart, firstLength, 0.5);
    EXPECT_GT(speechGain(mask), 1.0f);
}

TEST(LoadAudioSamples, ASpecialFileIsRefusedWithTheReason)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rec.mp4"));
    for (const quillon::testing::SpecialFile special : quillon::testing::kSpecialFiles) {
        SCOPED_TRACE(quillon::testing::specialFileName(special));
        // The path is the same for each kind and ends in .mp4, so the refusal has to come from
        // what lies there, not from its name.
        quillon::testing::placeSpecialFile(path, special);
        const AudioSamples loaded = loadAudioSamples(path);
        ASSERT_FALSE(loaded) << "no error";
        EXPECT_EQ(loaded.error().code(), RecordingError::AudioTrack);
        EXPECT_EQ(loaded.error().description(), path + " is not a regular file");
    }
}

TEST(LoadAudioSamples, RefusesAFileThatIsNoMedia)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("notes.mp4"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("these are not media bytes");
    file.close();
    const AudioSamples loaded = loadAudioSamples(path);
    ASSERT_FALSE(loaded) << "no error";
    EXPECT_EQ(loaded.error().code(), RecordingError::AudioTrack);
}

TEST(LoadAudioSamples, ResamplesTo16kMono)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("tone.wav"));
    ASSERT_TRUE(testing::writeWav(path, tone(2.0, 440, 0.5f, 44100), 44100));
    const std::vector<float> samples = loadAudioSamples(path).value();
    // Two seconds at 16 kHz, from 88200 samples at 44.1 kHz. The margin of 50 samples allows for
    // what the resampler adds or loses at the ends.
    EXPECT_NEAR(double(samples.size()), 32000, 50);
}

} // namespace
} // namespace quillon
