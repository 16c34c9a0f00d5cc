#include "platform/whisper/Decoder.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Kernels.h"
#include "platform/whisper/KvCache.h"
#include "platform/whisper/WhisperModel.h"

#include <algorithm>
#include <cstring>

namespace quillon::whisper::decoder {

namespace {

constexpr float layerNormEpsilon = 1e-5f;

void linear(const float* in, int rows, const LinearWeights& weights, float* out, bool accumulate,
            ComputePool& pool)
{
    kernels::matmulTransposed(in, rows, weights.in, weights.in, weights.weight, weights.out,
                              weights.in, weights.bias, out, weights.out, accumulate, pool);
}

} // namespace

void prepareCrossAttention(const WhisperModel& model, const std::vector<float>& encoded,
                           KvCache& cache, ComputePool& pool)
{
    const int steps = model.config().audioPositions;
    for (std::size_t i = 0; i < cache.layers.size(); ++i) {
        const AttentionWeights& cross = model.weights().decoderLayers[i].crossAttention;
        linear(encoded.data(), steps, cross.key, cache.layers[i].crossKeys.data(), false, pool);
        linear(encoded.data(), steps, cross.value, cache.layers[i].crossValues.data(), false, pool);
    }
}

void forward(const WhisperModel& model, const int* tokens, int count, KvCache& cache,
             std::vector<float>& logits, ComputePool& pool)
{
    const ModelConfig& config = model.config();
    const WhisperWeights& weights = model.weights();
    const int width = config.width;
    const int heads = config.decoderHeads;
    const int start = cache.length;
    const std::size_t size = std::size_t(count) * width;

    std::vector<float> x(size), normed(size), query(size), attended(size);
    std::vector<float> hidden(std::size_t(count) * config.decoderFeedForward);
    for (int i = 0; i < count; ++i) {
        const float* embedding = weights.tokenEmbedding + std::size_t(tokens[i]) * width;
        const float* position = weights.textPositions + std::size_t(start + i) * width;
        for (int j = 0; j < width; ++j)
            x[std::size_t(i) * width + j] = embedding[j] + position[j];
    }

    for (std::size_t l = 0; l < weights.decoderLayers.size(); ++l) {
        const DecoderLayerWeights& layer = weights.decoderLayers[l];
        KvCache::Layer& memory = cache.layers[l];
        float* keys = memory.selfKeys.data() + std::size_t(start) * width;
        float* values = memory.selfValues.data() + std::size_t(start) * width;

        kernels::layerNorm(x.data(), count, width, layer.selfAttentionNorm.gamma,
                           layer.selfAttentionNorm.beta, layerNormEpsilon, normed.data(), pool);
        linear(normed.data(), count, layer.selfAttention.query, query.data(), false, pool);
        linear(normed.data(), count, layer.selfAttention.key, keys, false, pool);
        linear(normed.data(), count, layer.selfAttention.value, values, false, pool);
        kernels::attention(query.data(), width, memory.selfKeys.data(), memory.selfValues.data(),
                           width, count, start + count, heads, width / heads, true, start,
                           attended.data(), pool);
        linear(attended.data(), count, layer.selfAttention.output, x.data(), true, pool);

        kernels::layerNorm(x.data(), count, width, layer.crossAttentionNorm.gamma,
                           layer.crossAttentionNorm.beta, layerNormEpsilon, normed.data(), pool);
        linear(normed.data(), count, layer.crossAttention.query, query.data(), false, pool);
        kernels::attention(query.data(), width, memory.crossKeys.data(), memory.crossValues.data(),
                           width, count, config.audioPositions, heads, width / heads, false, 0,
                           attended.data(), pool);
        linear(attended.data(), count, layer.crossAttention.output, x.data(), true, pool);

        kernels::layerNorm(x.data(), count, width, layer.feedForwardNorm.gamma,
                           layer.feedForwardNorm.beta, layerNormEpsilon, normed.data(), pool);
        linear(normed.data(), count, layer.feedForwardIn, hidden.data(), false, pool);
        kernels::gelu(hidden.data(), hidden.size(), pool);
        linear(hidden.data(), count, layer.feedForwardOut, x.data(), true, pool);
    }
    cache.length = start + count;

    const float* last = x.data() + std::size_t(count - 1) * width;
    kernels::layerNorm(last, 1, width, weights.decoderNorm.gamma, weights.decoderNorm.beta,
                       layerNormEpsilon, normed.data(), pool);
    logits.resize(config.vocabularySize);
    kernels::matmulTransposed(normed.data(), 1, width, width, weights.outputProjection,
                              config.vocabularySize, width, nullptr, logits.data(),
                              config.vocabularySize, false, pool);
}

double weightBytesPerToken(const ModelConfig& config)
{
    const double width = config.width;
    const double attention = 4 * width * width + 3 * width;
    const double feedForward =
        2 * width * config.decoderFeedForward + config.decoderFeedForward + width;
    // Self-attention is read whole; of cross-attention only the query and output projections.
    const double perLayer = attention + 2 * width * width + 2 * width + feedForward + 6 * width;
    return 4.0 * (config.decoderLayers * perLayer + double(config.vocabularySize) * width);
}

} // namespace quillon::whisper::decoder
