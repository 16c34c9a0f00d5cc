// A decode gives the same bits on any number of compute threads: the pieces of a parallel pass
// move with the thread count, and a result that moved with them would change tokens between
// machines (random and trained weights alike leave near ties among the logits).
#include "TestModels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Decoder.h"
#include "platform/whisper/DecodingState.h"
#include "platform/whisper/SyntheticModel.h"
#include "platform/whisper/WindowDecoder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>

namespace quillon::whisper {
namespace {

// What a window's decode leaves: the encoder's output, the logits after the prefix and the
// greedy tokens.
struct DecodeOutcome
{
    std::vector<float> encoded;
    std::vector<float> prefixLogits;
    std::vector<int> tokens;
};

bool sameBits(const std::vector<float>& a, const std::vector<float>& b)
{
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(float)) == 0;
}

DecodeOutcome decodeOnThreads(const WhisperModel& model, int threads)
{
    ComputePool pool(threads);
    const auto audio = syntheticAudio(5, 7);
    DecodingState state(model);
    state.prepareWindow(model, audio.data(), audio.size(), pool);
    const std::vector<int> prefix =
        window::prefix(model, {}, model.specialTokens().languageToken("en"));
    DecodeOutcome outcome;
    outcome.encoded = state.encoded;
    decoder::forward(model, prefix.data(), int(prefix.size()), state.cache, outcome.prefixLogits,
                     pool);
    state.cache.length = 0;
    DecodingOptions options;
    options.sampleLength = 48;
    options.compressionRatioThreshold = std::nullopt;
    options.logProbThreshold = std::nullopt;
    const auto attempt = window::decode(model, state, prefix, options, 0, pool);
    EXPECT_TRUE(attempt.ok());
    if (attempt.ok())
        outcome.tokens = attempt->tokens;
    return outcome;
}

struct Weights
{
    const char* name;
    TensorType storage;
    DecoderWeights decoder;

    friend void PrintTo(const Weights& weights, std::ostream* out) { *out << weights.name; }
};

class ThreadCount : public ::testing::TestWithParam<Weights>
{
};

TEST_P(ThreadCount, DecodesTheSameBitsOnOneEightAndFifteenThreads)
{
    ComputePool loadPool(4);
    const auto loaded =
        WhisperModel::load(testing::syntheticModelFolder("tiny-80", GetParam().storage),
                           {GetParam().decoder, &loadPool});
    ASSERT_TRUE(loaded.ok());
    const WhisperModel& model = **loaded;
    const DecodeOutcome single = decodeOnThreads(model, 1);
    ASSERT_FALSE(single.tokens.empty());
    for (const int threads : {8, 15}) {
        SCOPED_TRACE(threads);
        const DecodeOutcome many = decodeOnThreads(model, threads);
        EXPECT_TRUE(sameBits(many.encoded, single.encoded)) << "the encoder's output";
        EXPECT_TRUE(sameBits(many.prefixLogits, single.prefixLogits)) << "the logits";
        EXPECT_EQ(many.tokens, single.tokens);
    }
}

INSTANTIATE_TEST_SUITE_P(
    EveryWeightType, ThreadCount,
    ::testing::Values(Weights{"F32", TensorType::F32, DecoderWeights::asStored},
                      Weights{"F16", TensorType::F16, DecoderWeights::asStored},
                      Weights{"EightBit", TensorType::F16, DecoderWeights::q8}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
} // namespace quillon::whisper
