// The engine against an independent PyTorch forward pass (scripts/whisper_reference.py, in
// float64) over the same random-weight models and audio; the reference outputs are checked in
// under data/ and made again by scripts/whisper-reference. Each model is checked as stored in
// f32, f16 and bf16: the reference reads the very rounded weights the engine reads, so the
// storage changes the numbers both compute, not the tolerances.
//
// Tolerances: the engine computes in float32, the reference in float64. Mel values (log10
// scale) agree within 2e-3; the encoder output and the logits within a normalised error of
// 1e-4 (1e-3 for the logits, which sum thousands of products more); log-probabilities
// within 1e-3. Token sequences, chosen by argmax or by seeded draws, must agree exactly.
#include "TestModels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Decoder.h"
#include "platform/whisper/DecodingState.h"
#include "platform/whisper/SyntheticModel.h"
#include "platform/whisper/WindowDecoder.h"
#include "platform/whisper/WindowSegments.h"

#include "core/Json.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace quillon::whisper {
namespace {

using testing::readReference;
using testing::tokensOf;

// Compares a strided sample of the engine's values with the reference's.
void expectClose(const std::vector<float>& engine, const JsonValue& sample, double tolerance,
                 bool normalised)
{
    // The reference keeps a thinned copy of the output: "stride" is the gap between kept values
    // and "count" the length of the full output, so an engine vector of the wrong size fails
    // before it is indexed.
    const auto stride = std::size_t(sample["stride"].toInteger());
    ASSERT_EQ(engine.size(), std::size_t(sample["count"].toInteger()));
    std::vector<float> mine, theirs;
    for (const JsonValue& value : sample["values"].toArray()) {
        // mine.size() is the index of the sample about to be added: with a stride of 100, the
        // third value comes from engine[200].
        mine.push_back(engine[mine.size() * stride]);
        theirs.push_back(float(value.toDouble()));
    }
    // The normalised form gives one figure for the whole sample; the other takes the largest
    // absolute difference, so a single value that is off is enough to fail and is not averaged
    // away.
    if (normalised) {
        EXPECT_LT(testing::normalisedError(mine.data(), theirs.data(), mine.size()), tolerance);
        return;
    }
    double worst = 0;
    for (std::size_t i = 0; i < mine.size(); ++i)
        worst = std::max(worst, std::abs(double(mine[i]) - theirs[i]));
    EXPECT_LT(worst, tolerance);
}

// The checks are EXPECTs, so one run reports all four even when the tokens already differ. The
// temperature tells which attempt was accepted; its margin only absorbs the step from float to
// double, as 0.2f is about 3e-9 away from 0.2.
void expectSameAttempt(const WindowAttempt& engine, const JsonValue& reference)
{
    EXPECT_EQ(engine.tokens, tokensOf(reference["tokens"]));
    EXPECT_NEAR(engine.averageLogProb, reference["averageLogProb"].toDouble(), 1e-3);
    EXPECT_NEAR(engine.compressionRatio, reference["compressionRatio"].toDouble(), 1e-5);
    EXPECT_NEAR(engine.temperature, reference["temperature"].toDouble(), 1e-6);
}

// One parameter of the suite. The name alone does not identify a case, since each model is used in
// three storage types; referenceName does, and it also becomes the test's name.
struct StoredModel
{
    const char* name;
    TensorType storage;
    const char* referenceName; // data/reference-NAME.json
};

// GoogleTest builds a new fixture for each test, so every test starts from its own decoding state
// with the window already prepared. Tests that run the decoder and fill the cache therefore cannot
// disturb each other, in whatever order they run.
class ReferenceAgreement : public ::testing::TestWithParam<StoredModel>
{
protected:
    void SetUp() override
    {
        const StoredModel& stored = GetParam();
        m_reference = readReference(stored.referenceName);
        // A fatal failure in SetUp keeps the test body from running, so no test goes on to use the
        // model and state that are still null here.
        ASSERT_TRUE(m_reference.isObject())
            << "missing reference data for " << stored.referenceName;
        m_model = testing::syntheticModel(stored.name, stored.storage);
        m_state = std::make_unique<DecodingState>(*m_model);
        // The reference outputs belong to exactly this audio; a change to either argument means
        // making the files under data/ again. The five seconds are given once more to splitWindow
        // in the greedy test.
        const auto audio = syntheticAudio(5, 7);
        m_state->prepareWindow(*m_model, audio.data(), audio.size(), m_pool);
    }

    // An empty argument clears the threshold rather than leaving the default in place; the other
    // options keep their defaults.
    DecodingOptions options(std::optional<float> ratio, std::optional<float> logProb) const
    {
        DecodingOptions options;
        options.compressionRatioThreshold = ratio;
        options.logProbThreshold = logProb;
        return options;
    }

    // Members are destroyed in reverse order: the state goes first, then the model it was built
    // from, and the pool last.
    ComputePool m_pool{4};
    JsonValue m_reference;
    std::shared_ptr<const WhisperModel> m_model;
    std::unique_ptr<DecodingState> m_state;
};

TEST_P(ReferenceAgreement, MelAndEncoderOutput)
{
    // Both vectors were filled by prepareWindow in SetUp, so this test runs no decoder step.
    expectClose(m_state->mel, m_reference["mel"], 2e-3, false);
    expectClose(m_state->encoded, m_reference["encoder"], 1e-4, true);
}

TEST_P(ReferenceAgreement, LogitsAfterTheForcedPrefix)
{
    const auto prefix = tokensOf(m_reference["prefix"]);
    std::vector<float> logits;
    // The whole prefix goes through in one call, on this test's own cache. The logits start empty
    // and forward sizes them; expectClose then checks that size.
    decoder::forward(*m_model, prefix.data(), int(prefix.size()), m_state->cache, logits, m_pool);
    expectClose(logits, m_reference["prefixLogits"], 1e-3, true);
}

TEST_P(ReferenceAgreement, LanguageLogProbabilities)
{
    const LanguageDetection detection = window::detectLanguage(*m_model, *m_state, m_pool);
    const JsonObject& expected = m_reference["languageLogProbs"].toObject();
    // The loop looks up only the engine's codes, so the equal counts are what reveals a language
    // that the reference has and the engine lacks.
    ASSERT_EQ(detection.logProbs.size(), expected.size());
    for (const auto& [code, logProb] : detection.logProbs)
        EXPECT_NEAR(logProb, expected[QString::fromStdString(code)].toDouble(), 1e-3) << code;
}

TEST_P(ReferenceAgreement, GreedyWindowWithTimestamps)
{
    const auto prefix = tokensOf(m_reference["prefix"]);
    const auto attempt = window::decode(*m_model, *m_state, prefix, options({}, {}), 0, m_pool);
    ASSERT_TRUE(attempt.ok());
    expectSameAttempt(*attempt, m_reference["greedy"]);

    // The split works on the engine's own tokens, so it checks the segment rules on top of the
    // decoding. Each reference segment is an array of start, end and text tokens.
    const auto split = splitWindow(attempt->tokens, m_model->specialTokens(), 5.0, true, 1.0);
    const JsonArray& segments = m_reference["greedy"]["segments"].toArray();
    ASSERT_EQ(split.segments.size(), segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        EXPECT_NEAR(split.segments[i].start, segments[i].toArray()[0].toDouble(), 1e-6);
        EXPECT_NEAR(split.segments[i].end, segments[i].toArray()[1].toDouble(), 1e-6);
        EXPECT_EQ(split.segments[i].textTokens, tokensOf(segments[i].toArray()[2]));
    }
}

TEST_P(ReferenceAgreement, PromptAfterStartOfPrevious)
{
    DecodingOptions prompted = options({}, {});
    prompted.promptTokens = tokensOf(m_reference["prompt"]);
    const int english = m_model->specialTokens().languageToken("en");
    // The prefix is built by the engine here, not read from the reference, so a wrongly assembled
    // prompt shows up as different tokens in the attempt.
    const auto prefix = window::prefix(*m_model, prompted, english);
    EXPECT_EQ(prefix.front(), m_model->specialTokens().startOfPrevious);
    const auto attempt = window::decode(*m_model, *m_state, prefix, prompted, 0, m_pool);
    ASSERT_TRUE(attempt.ok());
    expectSameAttempt(*attempt, m_reference["prompted"]);
}

TEST_P(ReferenceAgreement, TemperatureFallback)
{
    const auto prefix = tokensOf(m_reference["prefix"]);
    // The draws repeat only from the seed the reference used, so it is read from the same file as
    // the expected tokens.
    const auto seed = std::uint64_t(m_reference["fallbackSeed"].toInteger());
    const auto attempt =
        window::decode(*m_model, *m_state, prefix, options(2.4f, -1.0f), seed, m_pool);
    ASSERT_TRUE(attempt.ok());
    // Shows that the attempt at temperature zero was rejected; otherwise the test could pass
    // without any fallback having happened.
    EXPECT_GT(attempt->temperature, 0.0f);
    expectSameAttempt(*attempt, m_reference["fallback"]);
}

INSTANTIATE_TEST_SUITE_P(TinyModels, ReferenceAgreement,
                         ::testing::Values(StoredModel{"tiny-80", TensorType::F32, "tiny-80"},
                                           StoredModel{"tiny-128", TensorType::F32, "tiny-128"},
                                           StoredModel{"tiny-80", TensorType::F16, "tiny-80-f16"},
                                           StoredModel{"tiny-128", TensorType::F16, "tiny-128-f16"},
                                           StoredModel{"tiny-80", TensorType::BF16, "tiny-80-bf16"},
                                           StoredModel{"tiny-128", TensorType::BF16,
                                                       "tiny-128-bf16"}),
                         [](const ::testing::TestParamInfo<StoredModel>& info) {
                             // GoogleTest accepts only letters, digits and underscores in these
                             // names and needs each to be unique: "tiny-80-f16" becomes
                             // "tiny_80_f16", while the model's name would give "tiny_80" three
                             // times.
                             std::string name = info.param.referenceName;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

} // namespace
} // namespace quillon::whisper
