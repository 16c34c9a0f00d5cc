// 8-bit decoder weights against the f16 model they were quantised from, on the PyTorch
// reference's inputs (its test models, audio and forced prefix) and on a synthetic model of the
// small shape: the top-1 token at every step of the f16 model's greedy decode, both fed the same
// tokens, and the language probabilities. The figures are printed; the tolerances below are what
// the engine promises. The large-v3-turbo shape's 1.75 GB model takes minutes per test process
// under the suite's load: `whisper-bench --compare-q8` reports its figures.
#include "TestModels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Decoder.h"
#include "platform/whisper/DecodingState.h"
#include "platform/whisper/Sampler.h"
#include "platform/whisper/SyntheticModel.h"
#include "platform/whisper/WindowDecoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace quillon::whisper {
namespace {

// Of the f16 greedy decode's tokens, the share 8-bit weights choose the same given the same
// tokens before, at least; and the largest difference of one language's probability.
constexpr double kMinimumTopOneAgreement = 0.95;
constexpr double kLanguageProbabilityTolerance = 0.02;

int ruledArgmax(std::vector<float> logits, const std::vector<int>& sampled,
                const SpecialTokens& special)
{
    sampler::applyRules(logits, sampled, special, true);
    return int(std::max_element(logits.begin(), logits.end()) - logits.begin());
}

struct AgreementCase
{
    const char* model;
    enum class Prefix { pytorchReference, english } prefix;
};

class QuantisedAgreement : public ::testing::TestWithParam<AgreementCase>
{
protected:
    void SetUp() override
    {
        const std::string& folder =
            testing::syntheticModelFolder(GetParam().model, TensorType::F16);
        auto half = WhisperModel::load(folder);
        auto eight = WhisperModel::load(folder, {DecoderWeights::q8, &m_pool});
        ASSERT_TRUE(half.ok() && eight.ok());
        m_f16 = *half;
        m_q8 = *eight;
        ASSERT_EQ(m_q8->weights().outputProjection.type, TensorType::Q8);
        const auto audio = syntheticAudio(5, 7);
        m_f16State = std::make_unique<DecodingState>(*m_f16);
        m_q8State = std::make_unique<DecodingState>(*m_q8);
        m_f16State->prepareWindow(*m_f16, audio.data(), audio.size(), m_pool);
        m_q8State->prepareWindow(*m_q8, audio.data(), audio.size(), m_pool);
        const SpecialTokens& special = m_f16->specialTokens();
        m_prefix = GetParam().prefix == AgreementCase::Prefix::pytorchReference
                       ? testing::tokensOf(testing::readReference(GetParam().model)["prefix"])
                       : std::vector<int>{special.startOfTranscript, special.languageToken("en"),
                                          special.transcribe, special.noTimestamps};
        ASSERT_FALSE(m_prefix.empty());
    }

    ComputePool m_pool{4};
    std::shared_ptr<const WhisperModel> m_f16, m_q8;
    std::unique_ptr<DecodingState> m_f16State, m_q8State;
    std::vector<int> m_prefix;
};

TEST_P(QuantisedAgreement, GreedyTokensAgreeWithHalfPrecision)
{
    DecodingOptions options;
    options.compressionRatioThreshold = std::nullopt;
    options.logProbThreshold = std::nullopt;
    const auto greedy = window::decode(*m_f16, *m_f16State, m_prefix, options, 0, m_pool);
    ASSERT_TRUE(greedy.ok());
    const SpecialTokens& special = m_f16->specialTokens();
    std::vector<int> expected = greedy->tokens;
    if (int(expected.size()) < options.sampleLength)
        expected.push_back(special.endOfText);

    // Both models fed the f16 model's tokens; at each step, does 8-bit pick the same?
    std::vector<float> halfLogits, eightLogits;
    m_f16State->cache.length = m_q8State->cache.length = 0;
    decoder::forward(*m_f16, m_prefix.data(), int(m_prefix.size()), m_f16State->cache, halfLogits,
                     m_pool);
    decoder::forward(*m_q8, m_prefix.data(), int(m_prefix.size()), m_q8State->cache, eightLogits,
                     m_pool);
    std::vector<int> sampled;
    int agreeing = 0;
    for (int token : expected) {
        EXPECT_EQ(ruledArgmax(halfLogits, sampled, special), token);
        agreeing += ruledArgmax(eightLogits, sampled, special) == token;
        if (token == special.endOfText)
            break;
        sampled.push_back(token);
        decoder::forward(*m_f16, &token, 1, m_f16State->cache, halfLogits, m_pool);
        decoder::forward(*m_q8, &token, 1, m_q8State->cache, eightLogits, m_pool);
    }
    const double agreement = double(agreeing) / double(expected.size());
    std::printf("[ figures  ] %s: q8 top-1 agreement with f16 %d/%zu = %.4f\n", GetParam().model,
                agreeing, expected.size(), agreement);
    RecordProperty("topOneAgreement", std::to_string(agreement));
    EXPECT_GE(agreement, kMinimumTopOneAgreement);
}

TEST_P(QuantisedAgreement, LanguageProbabilitiesAgreeWithHalfPrecision)
{
    const LanguageDetection half = window::detectLanguage(*m_f16, *m_f16State, m_pool);
    const LanguageDetection eight = window::detectLanguage(*m_q8, *m_q8State, m_pool);
    ASSERT_EQ(half.logProbs.size(), eight.logProbs.size());
    double worst = 0;
    for (std::size_t i = 0; i < half.logProbs.size(); ++i)
        worst = std::max(worst, std::abs(std::exp(double(half.logProbs[i].second)) -
                                         std::exp(double(eight.logProbs[i].second))));
    std::printf("[ figures  ] %s: q8 largest language probability difference %.5f (%s, %s)\n",
                GetParam().model, worst, half.language.c_str(), eight.language.c_str());
    RecordProperty("languageProbabilityDifference", std::to_string(worst));
    EXPECT_LE(worst, kLanguageProbabilityTolerance);
}

using Prefix = AgreementCase::Prefix;
INSTANTIATE_TEST_SUITE_P(TinyModels, QuantisedAgreement,
                         ::testing::Values(AgreementCase{"tiny-80", Prefix::pytorchReference},
                                           AgreementCase{"tiny-128", Prefix::pytorchReference}),
                         [](const auto& info) { return info.index == 0 ? "tiny80" : "tiny128"; });
INSTANTIATE_TEST_SUITE_P(SmallShape, QuantisedAgreement,
                         ::testing::Values(AgreementCase{"small", Prefix::english}),
                         [](const auto&) { return "small"; });

} // namespace
} // namespace quillon::whisper
