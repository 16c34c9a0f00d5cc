#include "platform/whisper/Decoder.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Kernels.h"
#include "platform/whisper/KvCache.h"
#include "platform/whisper/LinearKernels.h"
#include "platform/whisper/WhisperModel.h"

#include <algorithm>
#include <cstring>

namespace quillon::whisper::decoder {

namespace {

constexpr float layerNormEpsilon = 1e-5f;

using kernels::Product;

void linear(const float* in, int rows, const LinearWeights& weights, float* out, Product product,
            ComputePool& pool)
{
    kernels::linear(in, rows, weights.in, weights.weight, weights.bias, out, weights.out, product,
                    pool);
}

} // namespace

void prepareCrossAttention(const WhisperModel& model, const std::vector<float>& encoded,
                           KvCache& cache, ComputePool& pool)
{
    const int steps = model.config().audioPositions;
    for (std::size_t i = 0; i < cache.layers.size(); ++i) {
        const AttentionWeights& cross = model.weights().decoderLayers[i].crossAttention;
        linear(encoded.data(), steps, cross.key, cache.layers[i].crossKeys.data(), Product::replace,
               pool);
        linear(encoded.data(), steps, cross.value, cache.layers[i].crossValues.data(),
               Product::replace, pool);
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
        float* row = x.data() + std::size_t(i) * width;
        weights.tokenEmbedding.widenRow(tokens[i], row);
        const float* position = weights.textPositions + std::size_t(start + i) * width;
        for (int j = 0; j < width; ++j)
            row[j] += position[j];
    }

    for (std::size_t l = 0; l < weights.decoderLayers.size(); ++l) {
        const DecoderLayerWeights& layer = weights.decoderLayers[l];
        KvCache::Layer& memory = cache.layers[l];
        float* keys = memory.selfKeys.data() + std::size_t(start) * width;
        float* values = memory.selfValues.data() + std::size_t(start) * width;

        kernels::layerNorm(x.data(), count, width, layer.selfAttentionNorm.gamma,
                           layer.selfAttentionNorm.beta, layerNormEpsilon, normed.data(), pool);
        linear(normed.data(), count, layer.selfAttention.query, query.data(), Product::replace,
               pool);
        linear(normed.data(), count, layer.selfAttention.key, keys, Product::replace, pool);
        linear(normed.data(), count, layer.selfAttention.value, values, Product::replace, pool);
        kernels::attention(query.data(), width, memory.selfKeys.data(), memory.selfValues.data(),
                           width, count, start + count, heads, width / heads, true, start,
                           attended.data(), pool);
        linear(attended.data(), count, layer.selfAttention.output, x.data(), Product::accumulate,
               pool);

        kernels::layerNorm(x.data(), count, width, layer.crossAttentionNorm.gamma,
                           layer.crossAttentionNorm.beta, layerNormEpsilon, normed.data(), pool);
        linear(normed.data(), count, layer.crossAttention.query, query.data(), Product::replace,
               pool);
        kernels::attention(query.data(), width, memory.crossKeys.data(), memory.crossValues.data(),
                           width, count, config.audioPositions, heads, width / heads, false, 0,
                           attended.data(), pool);
        linear(attended.data(), count, layer.crossAttention.output, x.data(), Product::accumulate,
               pool);

        kernels::layerNorm(x.data(), count, width, layer.feedForwardNorm.gamma,
                           layer.feedForwardNorm.beta, layerNormEpsilon, normed.data(), pool);
        linear(normed.data(), count, layer.feedForwardIn, hidden.data(), Product::replace, pool);
        kernels::gelu(hidden.data(), hidden.size(), pool);
        linear(hidden.data(), count, layer.feedForwardOut, x.data(), Product::accumulate, pool);
    }
    cache.length = start + count;

    const float* last = x.data() + std::size_t(count - 1) * width;
    kernels::layerNorm(last, 1, width, weights.decoderNorm.gamma, weights.decoderNorm.beta,
                       layerNormEpsilon, normed.data(), pool);
    logits.resize(config.vocabularySize);
    kernels::linear(normed.data(), 1, width, weights.outputProjection, nullptr, logits.data(),
                    config.vocabularySize, Product::replace, pool);
}

double weightBytesPerToken(const WhisperModel& model)
{
    const ModelConfig& config = model.config();
    const double width = config.width;
    const auto linearBytes = [](const LinearWeights& linear) {
        return double(linear.weight.bytes()) + (linear.bias ? 4.0 * linear.out : 0.0);
    };
    double bytes = double(model.weights().outputProjection.bytes());
    for (const DecoderLayerWeights& layer : model.weights().decoderLayers) {
        const AttentionWeights& self = layer.selfAttention;
        // Self-attention is read whole; of cross-attention only the query and output projections.
        bytes += linearBytes(self.query) + linearBytes(self.key) + linearBytes(self.value) +
                 linearBytes(self.output) + linearBytes(layer.crossAttention.query) +
                 linearBytes(layer.crossAttention.output) + linearBytes(layer.feedForwardIn) +
                 linearBytes(layer.feedForwardOut) + 6 * 4 * width;
    }
    return bytes;
}

} // namespace quillon::whisper::decoder
