#include "TestModels.h"

#include "core/ScopedInstance.h"
#include "platform/whisper/ComputePool.h"
#include "platform/whisper/SyntheticModel.h"
#include "platform/whisper/WhisperRecognizer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quillon::whisper {
namespace {

constexpr int kTestThreads = 4;

// Short windows keep the suite fast; the decoding rules are the same at any length.
DecodingOptions quickOptions()
{
    DecodingOptions options;
    options.language = "en";
    options.sampleLength = 24;
    return options;
}

std::shared_ptr<WhisperRecognizer> recognizer()
{
    return std::make_shared<WhisperRecognizer>(testing::syntheticModel("tiny-80"));
}

// The engine's compute threads, as the application's services put them in place.
class WhisperRecognizerTest : public ::testing::Test
{
protected:
    ScopedInstance<ComputePool> m_computePool{kTestThreads};
};

TEST_F(WhisperRecognizerTest, CreatesFromAFolderOrFailsWithTheLoadError)
{
    auto created = WhisperRecognizer::create(testing::syntheticModelFolder("tiny-128"));
    ASSERT_TRUE(created.ok()) << created.error().message.toStdString();
    EXPECT_TRUE((*created)->isLoaded());
    ASSERT_NE((*created)->tokenizer(), nullptr);
    EXPECT_EQ((*created)->tokenizer()->firstSpecialToken(), 50257);

    auto missing = WhisperRecognizer::create("/nonexistent/model");
    ASSERT_FALSE(missing.ok());
    EXPECT_TRUE(missing.error().message.contains(QStringLiteral("config.json")));
}

TEST_F(WhisperRecognizerTest, TranscriptionIsDeterministicWithGlobalTimes)
{
    const auto engine = recognizer();
    // Two bursts of sound separated by a minute of silence: chunks at 0-20 s, 20-40 s
    // (silent, left out) and 40-68 s.
    auto samples = syntheticAudio(4, 5);
    samples.resize(16000 * 64, 0.0f);
    const auto tail = syntheticAudio(4, 6);
    samples.insert(samples.end(), tail.begin(), tail.end());

    DecodingTimings timings;
    const auto first = engine->transcribe(samples, quickOptions(), &timings);
    const auto second = engine->transcribe(samples, quickOptions());
    ASSERT_TRUE(first.ok()) << first.error().message.toStdString();
    ASSERT_TRUE(second.ok());
    ASSERT_EQ(first->size(), 2u);
    EXPECT_GE(timings.windows, 2);
    EXPECT_GT(timings.decodedTokens, 0);
    for (std::size_t r = 0; r < first->size(); ++r) {
        const auto& result = (*first)[r];
        EXPECT_EQ(result.language, "en");
        ASSERT_EQ(result.segments.size(), (*second)[r].segments.size());
        for (std::size_t s = 0; s < result.segments.size(); ++s) {
            const auto& segment = result.segments[s];
            EXPECT_EQ(segment.tokens, (*second)[r].segments[s].tokens);
            EXPECT_LE(segment.start, segment.end);
            EXPECT_LE(segment.end, 68.0f + 1e-4f);
        }
    }
    // The second chunk's times are global: they lie after the silent chunk.
    ASSERT_FALSE((*first)[1].segments.empty());
    EXPECT_GE((*first)[1].segments.front().start, 40.0f);
}

TEST_F(WhisperRecognizerTest, DetectsTheLanguageWhenNoneIsGiven)
{
    const auto engine = recognizer();
    const auto samples = syntheticAudio(3, 8);
    const auto detection = engine->detectLanguage(samples);
    ASSERT_TRUE(detection.ok());
    EXPECT_EQ(detection->logProbs.size(), 99u);
    double total = 0;
    for (const auto& [code, logProb] : detection->logProbs)
        total += std::exp(logProb);
    EXPECT_NEAR(total, 1.0, 1e-4);

    auto options = quickOptions();
    options.language.reset();
    const auto results = engine->transcribe(samples, options);
    ASSERT_TRUE(results.ok());
    ASSERT_EQ(results->size(), 1u);
    EXPECT_EQ((*results)[0].language, detection->language);

    options.language = "yue"; // the 80-bin family has no Cantonese
    EXPECT_FALSE(engine->transcribe(samples, options).ok());
}

TEST_F(WhisperRecognizerTest, TranscribingTheDetectedWindowEncodesItOnce)
{
    const auto samples = syntheticAudio(3, 8);
    auto options = quickOptions();
    options.language.reset();
    const auto fresh = recognizer()->transcribe(samples, options);
    ASSERT_TRUE(fresh.ok());

    const auto engine = recognizer();
    ASSERT_TRUE(engine->detectLanguage(samples).ok());
    DecodingTimings timings;
    const auto reused = engine->transcribe(samples, options, &timings);
    ASSERT_TRUE(reused.ok());
    EXPECT_EQ(timings.windows, 1);
    EXPECT_EQ(timings.reusedEncodings, 1);
    EXPECT_EQ(timings.encoderSeconds, 0.0);
    ASSERT_EQ(reused->size(), fresh->size());
    EXPECT_EQ((*reused)[0].text, (*fresh)[0].text);
    EXPECT_EQ((*reused)[0].language, (*fresh)[0].language);

    // Other audio is encoded afresh, even of the same length.
    auto other = samples;
    other[other.size() / 2] += 0.25f;
    ASSERT_TRUE(engine->transcribe(other, options, &timings).ok());
    EXPECT_EQ(timings.reusedEncodings, 0);
    EXPECT_GT(timings.encoderSeconds, 0.0);
}

// Over the audio heard, a detection encodes the positions of its seconds (50 a second, rounded up
// to whole seconds) instead of the window's 1500. That encoding is no transcription's: the
// transcription and a detection over the whole window encode the window afresh.
TEST_F(WhisperRecognizerTest, ADetectionOverTheAudioHeardEncodesOnlyItsSeconds)
{
    struct Case
    {
        const char* name;
        double seconds;
        std::uint64_t positions;
    };
    const Case cases[] = {
        {"a fraction of a second takes a whole one", 0.4, 50},
        {"three seconds and a little more take four", 3.1, 200},
        {"whole seconds take just theirs", 5.0, 250},
        {"thirty seconds take the whole window", 30.0, 1500},
    };
    auto options = quickOptions();
    options.language.reset();
    options.sampleLength = 4;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto samples = syntheticAudio(c.seconds, 8);
        const auto engine = recognizer();
        ASSERT_TRUE(engine->detectLanguage(samples, AudioContext::heardAudio).ok());
        EXPECT_EQ(engine->encodedWindows(), 1u);
        EXPECT_EQ(engine->encodedPositions(), c.positions);
        ASSERT_TRUE(engine->detectLanguage(samples, AudioContext::heardAudio).ok());
        EXPECT_EQ(engine->encodedPositions(), c.positions) << "the same detection encoded again";

        // Thirty seconds heard are the whole window: its encoding is taken again.
        ASSERT_TRUE(engine->detectLanguage(samples, AudioContext::wholeWindow).ok());
        EXPECT_EQ(engine->encodedPositions(), c.positions < 1500 ? c.positions + 1500 : 1500);
        DecodingTimings timings;
        ASSERT_TRUE(engine->transcribe(samples, options, &timings).ok());
        EXPECT_EQ(timings.reusedEncodings, 1) << "the whole window's encoding was not kept";
    }
    // A transcription after a detection over the audio heard encodes its whole window.
    const auto samples = syntheticAudio(3.1, 8);
    const auto engine = recognizer();
    ASSERT_TRUE(engine->detectLanguage(samples, AudioContext::heardAudio).ok());
    DecodingTimings timings;
    ASSERT_TRUE(engine->transcribe(samples, options, &timings).ok());
    EXPECT_EQ(timings.reusedEncodings, 0);
    EXPECT_EQ(timings.encodedPositions, 1500);
}

TEST_F(WhisperRecognizerTest, LongAudioIsEncodedOnceForDetectionAndItsFirstWindow)
{
    // Past 30 s the audio is cut at a pause, so the first window to decode is shorter than 30 s.
    const auto samples = syntheticAudio(45, 8);
    auto options = quickOptions();
    options.language.reset();
    options.sampleLength = 4;
    const auto engine = recognizer();
    ASSERT_TRUE(engine->detectLanguage(samples).ok());
    DecodingTimings timings;
    ASSERT_TRUE(engine->transcribe(samples, options, &timings).ok());
    EXPECT_GE(timings.windows, 2);
    EXPECT_EQ(timings.reusedEncodings, 1) << "the first window was encoded again";
}

TEST_F(WhisperRecognizerTest, DetectingTheSameWindowAgainEncodesNothing)
{
    // A stream whose language does not lock detects, at every segment, on its first thirty
    // seconds of voiced audio, and transcribes the segment in between.
    const auto voiced = syntheticAudio(30, 8);
    const auto segment = syntheticAudio(4, 9);
    const auto engine = recognizer();
    const auto first = engine->detectLanguage(voiced);
    ASSERT_TRUE(first.ok());
    EXPECT_EQ(engine->encodedWindows(), 1u);
    ASSERT_TRUE(engine->transcribe(segment, quickOptions()).ok());
    EXPECT_EQ(engine->encodedWindows(), 2u);

    const auto again = engine->detectLanguage(voiced);
    ASSERT_TRUE(again.ok());
    EXPECT_EQ(engine->encodedWindows(), 2u) << "the detected window was encoded again";
    EXPECT_EQ(again->language, first->language);
    EXPECT_EQ(again->logProbs, first->logProbs);

    // Other audio is detected afresh.
    auto other = voiced;
    other[other.size() / 2] += 0.25f;
    const auto changed = engine->detectLanguage(other);
    ASSERT_TRUE(changed.ok());
    EXPECT_EQ(engine->encodedWindows(), 3u);
    EXPECT_NE(changed->logProbs, first->logProbs);
}

TEST_F(WhisperRecognizerTest, ADecodeSurvivesAConcurrentUnload)
{
    const auto engine = std::make_shared<WhisperRecognizer>(
        *WhisperModel::load(testing::syntheticModelFolder("tiny-80")));
    std::weak_ptr<const WhisperModel> weights = engine->model();
    const auto samples = syntheticAudio(3, 9);

    Result<std::vector<TranscriptionResult>> result =
        Error{ErrorKind::NotFound, QStringLiteral("not run")};
    std::thread decode([&] { result = engine->transcribe(samples, quickOptions()); });
    // Unload once the decode holds its own reference (the recogniser's plus the decode's).
    while (weights.use_count() < 2 && !result.ok())
        std::this_thread::yield();
    engine->unload();
    decode.join();
    ASSERT_TRUE(result.ok()) << result.error().message.toStdString();
    EXPECT_TRUE(weights.expired()); // freed when the decode let go
    EXPECT_FALSE(engine->isLoaded());
    EXPECT_EQ(engine->tokenizer(), nullptr);
    const auto after = engine->transcribe(samples, quickOptions());
    ASSERT_FALSE(after.ok());
    EXPECT_TRUE(after.failedWith(ErrorKind::NotFound)) << after.error().message.toStdString();
}

TEST_F(WhisperRecognizerTest, ACancelledDecodeStopsWithinOneWindow)
{
    const auto engine = recognizer();
    const auto samples = syntheticAudio(90, 10);
    std::atomic<bool> cancel{true};
    auto options = quickOptions();
    options.cancel = &cancel;
    DecodingTimings timings;
    const auto cancelled = engine->transcribe(samples, options, &timings);
    ASSERT_FALSE(cancelled.ok());
    EXPECT_TRUE(cancelled.failedWith(ErrorKind::Cancelled))
        << cancelled.error().message.toStdString();
    EXPECT_EQ(timings.decodedTokens, 0);

    // Cancelled while it runs: it stops before the next window at the latest.
    cancel = false;
    options.sampleLength = 224;
    std::thread canceller([&] {
        while (!cancel)
            cancel = true;
    });
    const auto stopped = engine->transcribe(samples, options, &timings);
    canceller.join();
    ASSERT_FALSE(stopped.ok());
    EXPECT_LE(timings.windows, 1);
}

} // namespace
} // namespace quillon::whisper
