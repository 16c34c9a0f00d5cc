// The speaking synthetic model through the real engine: whatever the audio, English beyond doubt,
// and each window its phrase, closed by end of text rather than by the token cap, with no
// temperature fallback.

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/SyntheticModel.h"
#include "platform/whisper/Tokenizer.h"
#include "platform/whisper/WhisperRecognizer.h"

#include "core/Files.h"
#include "core/ScopedInstance.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace quillon::whisper {
namespace {

// Longer than the phrase takes to say, so its closing timestamp lies inside the window.
constexpr double kAudioSeconds = 8;
// The phrase's 19 text tokens at three a second.
constexpr float kClosingSeconds = 6.34f;
// Far above the 0.7 that locks a language.
constexpr double kSureLanguage = 0.99;

// One model to write and run. The storage type goes into the files, while the form of the
// decoder's weights is asked of the engine when it is created, so the 8-bit case still starts from
// F16 files.
struct SpeakingModel
{
    const char* size;
    TensorType storage;
    DecoderWeights decoderWeights;
    // Names the trace and also the model's folder. Labels must differ, since one test writes all
    // the models under the same scratch folder.
    const char* label;
};

const SpeakingModel kModels[] = {
    {"tiny-80", TensorType::F32, DecoderWeights::asStored, "tiny-80, f32"},
    {"tiny-80", TensorType::BF16, DecoderWeights::asStored, "tiny-80, bf16"},
    {"tiny-80", TensorType::F16, DecoderWeights::q8, "tiny-80, f16 with an 8-bit decoder"},
    {"tiny-128", TensorType::F16, DecoderWeights::asStored, "tiny-128, f16"},
};

class SpeakingModelTest : public ::testing::Test
{
protected:
    // Writes the model with the phrase built in, then opens that folder as an engine. Failures are
    // reported with EXPECT and a null return, because gtest's ASSERT macros need a function that
    // returns void; the callers assert on the pointer.
    std::shared_ptr<WhisperRecognizer> speaking(const SpeakingModel& model)
    {
        auto design = syntheticModelSpec(model.size);
        EXPECT_TRUE(design);
        if (!design)
            return nullptr;
        design->storage = model.storage;
        design->spokenPhrase = std::string(kSpokenPhrase);
        const QString folder = m_scratch.filePath(QString::fromLatin1(model.label));
        QDir().mkpath(folder);
        const Status written = writeSyntheticModel(*design, folder.toStdString());
        EXPECT_TRUE(written) << written.error().message.toStdString();
        auto created = WhisperRecognizer::create(folder.toStdString(), {model.decoderWeights});
        EXPECT_TRUE(created) << created.error().message.toStdString();
        return created ? *created : nullptr;
    }

    // gtest builds a new fixture for each test, so each test writes into its own folder, which
    // goes away with the fixture. Engines are locals of the test bodies and are released before
    // it.
    QTemporaryDir m_scratch{privateTempRoot() + QStringLiteral("/speaking-model-XXXXXX")};
    // The engine's compute threads, as the application's services put them in place.
    ScopedInstance<ComputePool> m_computePool{ComputePool::defaultThreadCount()};
    // One recording for all the models of a test, so a difference between them cannot come from
    // the audio.
    const std::vector<float> m_audio = syntheticAudio(kAudioSeconds, 11);
};

TEST_F(SpeakingModelTest, TheLanguageDetectedIsEnglishBeyondDoubt)
{
    for (const SpeakingModel& model : kModels) {
        SCOPED_TRACE(model.label);
        const auto engine = speaking(model);
        ASSERT_TRUE(engine);
        const auto detection = engine->detectLanguage(m_audio);
        ASSERT_TRUE(detection) << detection.error().message.toStdString();
        EXPECT_EQ(detection->language, "en");
        // The values are natural logarithms: a probability above 0.99 is a log probability above
        // about -0.01005.
        for (const auto& [language, logProb] : detection->logProbs) {
            if (language == "en") {
                EXPECT_GT(std::exp(logProb), kSureLanguage);
            }
        }
    }
}

// One way of decoding, given as a change to the default options. The change is a plain function
// pointer, so the lambdas in the table cannot capture; the tokenizer is handed in because prompt
// tokens must be ids of the model under test.
struct DecodeCase
{
    const char* name;
    void (*adjust)(DecodingOptions& options, const Tokenizer& tokenizer);
    // The timestamps, or none, and end of text around the phrase's tokens.
    int controlTokens;
};

TEST_F(SpeakingModelTest, EachWindowDecodesToThePhraseAndEndsItself)
{
    // The expected totals follow from the phrase's 19 text tokens: with the opening timestamp, the
    // closing one and end of text the decode counts 22, and with end of text alone it counts 20.
    const DecodeCase cases[] = {
        {"the program's decoding: automatic language, timestamps, fallback",
         [](DecodingOptions&, const Tokenizer&) {}, 3},
        {"another language forced", [](DecodingOptions& o, const Tokenizer&) { o.language = "de"; },
         3},
        {"no timestamps", [](DecodingOptions& o, const Tokenizer&) { o.timestamps = false; }, 1},
        {"after a prompt",
         [](DecodingOptions& o, const Tokenizer& t) {
             o.promptTokens = t.promptTokens("Quillon, quarterly figures");
         },
         3},
    };
    for (const SpeakingModel& model : kModels) {
        SCOPED_TRACE(model.label);
        // One engine serves all the cases of a model in turn, so a case would also fail if state
        // left by an earlier one changed its result.
        const auto engine = speaking(model);
        ASSERT_TRUE(engine);
        const std::vector<int> words = engine->tokenizer()->encode(kSpokenPhrase);
        for (const DecodeCase& c : cases) {
            SCOPED_TRACE(c.name);
            DecodingOptions options;
            options.voiceActivityChunking = false; // one window
            c.adjust(options, *engine->tokenizer());
            DecodingTimings timings;
            const auto results = engine->transcribe(m_audio, options, &timings);
            ASSERT_TRUE(results) << results.error().message.toStdString();
            ASSERT_EQ(results->size(), 1u);
            const TranscriptionResult& result = results->front();
            // A forced language is reported as given, here "de", though the phrase stays the same;
            // with none set, the detected "en" is expected.
            EXPECT_EQ(result.language, options.language.value_or("en"));
            ASSERT_EQ(result.segments.size(), 1u);
            const TranscriptionSegment& segment = result.segments.front();
            EXPECT_EQ(segment.text, kSpokenPhrase);
            // The segment carries the text tokens only. The control tokens appear just in the
            // decoded count checked next.
            EXPECT_EQ(segment.tokens, words);
            EXPECT_EQ(timings.decodedTokens, int(words.size()) + c.controlTokens)
                << "the decode did not end with end of text";
            EXPECT_EQ(timings.fallbacks, 0);
            // An average of -0.01 is a typical token probability of about 0.99, so a phrase
            // reached through doubtful choices would fail here even with the right text.
            EXPECT_GT(segment.averageLogProb, -0.01f);
            if (options.timestamps) {
                EXPECT_FLOAT_EQ(segment.start, 0.0f);
                // 19 tokens at three a second take 6.33 s, which falls on 6.34 in timestamp steps
                // of 0.02 s. The tolerance is far below one step, so a neighbouring timestamp
                // fails.
                EXPECT_NEAR(segment.end, kClosingSeconds, 1e-4);
            }
        }
    }
}

TEST_F(SpeakingModelTest, APhraseThatRepeatsATokenIsRefused)
{
    auto design = syntheticModelSpec("tiny-80");
    ASSERT_TRUE(design);
    // The same word with the same leading space, twice, so its tokens occur twice. The error kind
    // is checked as well, to tell this refusal from a failure to write the files.
    design->spokenPhrase = " noon noon";
    const Status written = writeSyntheticModel(*design, m_scratch.path().toStdString());
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().kind, ErrorKind::Unsupported);
}

} // namespace
} // namespace quillon::whisper
