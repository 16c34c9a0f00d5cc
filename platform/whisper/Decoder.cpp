/*
 * Turns token ids into vocabulary logits with a pre-norm transformer whose running state lives
 * entirely in the KvCache passed in. prepareCrossAttention has to run first for a window: it
 * projects the encoder output into each layer's cross-attention stores and sets the audio length.
 * forward then extends the self-attention stores at the cache's length, reads the cross stores and
 * leaves the last token's normalised row in the step buffers. useStoredLogits picks up that row,
 * so it belongs directly after a forward on the same cache. The remaining functions estimate the
 * bytes of weights and cross-attention memory a token reads.
 */
#include "platform/whisper/Decoder.h"

#include "platform/whisper/AttentionKernels.h"
#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Kernels.h"
#include "platform/whisper/KvCache.h"
#include "platform/whisper/LayerProducts.h"
#include "platform/whisper/LinearKernels.h"
#include "platform/whisper/PageBuffer.h"
#include "platform/whisper/WhisperModel.h"
#include "platform/whisper/WorkSplit.h"

#include <algorithm>
#include <array>
#include <optional>

namespace quillon::whisper::decoder {

namespace {

constexpr float kLayerNormEpsilon = 1e-5f;

using kernels::Activation;
using kernels::LinearTarget;
using kernels::Product;

// Grows a buffer to at least `size` elements; once a window's longest step has run, the
// steps after it allocate nothing.
float* atLeast(std::vector<float>& buffer, std::size_t size)
{
    // The buffer never shrinks, so it may be longer than asked for and still hold an earlier
    // step's values; callers overwrite the part they use before reading it.
    if (buffer.size() < size)
        buffer.resize(size);
    return buffer.data();
}

} // namespace

TensorType crossAttentionType(const WhisperModel& model)
{
    // Half-precision weights give results no finer than f16 keys and values would hold, and
    // a decoding step reads the cross-attention cache once per token: keep it in half the bytes.
    // 8-bit decoder weights take 8-bit keys and values, rounded as their rows are.
    switch (model.weights().outputProjection.type) {
    case TensorType::F32:
        return TensorType::F32;
    case TensorType::Q8:
        return TensorType::Q8;
    // F16 and BF16 weights both end up here, so a BF16 model still keeps its cross-attention in
    // F16.
    default:
        return TensorType::F16;
    }
}

namespace {

// Encoder positions narrowed or quantised into the cache by one piece of parallel work.
constexpr int kCrossWriteRowGranule = 32;

// Writes [steps × width] rows into every position of a cross-attention store, on the pool.
void writeCrossRows(const float* rows, int steps, int width, HeadMajorStore& store,
                    ComputePool& pool)
{
    const int parts = kernels::partsFor(double(steps) * width, pool.threadCount());
    const kernels::Split split{steps, parts, kCrossWriteRowGranule};
    pool.parallelFor(std::size_t(parts), [&](std::size_t part) {
        const int first = split.begin(int(part));
        // The source pointer is moved to the part's first row while the store gets that row's
        // position separately. A part starting at position 32 with width 384 reads from float
        // 12288 and writes from position 32, so parts do not touch each other's rows.
        store.write(rows + std::size_t(first) * width, width, first, split.end(int(part)) - first);
    });
}

} // namespace

void prepareCrossAttention(const WhisperModel& model, const std::vector<float>& encoded,
                           KvCache& cache, ComputePool& pool)
{
    const int width = model.config().width;
    // The number of positions comes from the encoder output rather than the configuration, because
    // a window may be encoded only in part: 192000 floats at width 384 are 500 positions. forward
    // takes its cross-attention length from the value stored here.
    const int steps = int(encoded.size() / std::size_t(width));
    cache.audioLength = steps;
    // Pages of their own, handed back on return rather than left as free heap.
    PageBuffer<float> keys(std::size_t(steps) * width), values(keys.size());
    for (std::size_t i = 0; i < cache.layers.size(); ++i) {
        const AttentionWeights& cross = model.weights().decoderLayers[i].crossAttention;
        // Both projections read the same encoder rows, so one call produces them together. The two
        // buffers serve all layers in turn, which is why each layer's rows go into its stores
        // before the next iteration overwrites them.
        const std::array targets{into(cross.key, keys.data(), width),
                                 into(cross.value, values.data(), width)};
        kernels::linear({encoded.data(), steps, width}, targets, pool);
        writeCrossRows(keys.data(), steps, width, cache.layers[i].crossKeys, pool);
        writeCrossRows(values.data(), steps, width, cache.layers[i].crossValues, pool);
    }
}

// x carries the residual stream, one row per token, and each block adds its result to it. count
// must be at least 1, since the logits come from row count - 1.
void forward(const WhisperModel& model, const int* tokens, int count, KvCache& cache,
             std::vector<float>& logits, ComputePool& pool)
{
    const ModelConfig& config = model.config();
    const WhisperWeights& weights = model.weights();
    const int width = config.width;
    const int feedForward = config.decoderFeedForward;
    const int start = cache.length;
    const std::size_t size = std::size_t(count) * width;

    KvCache::StepBuffers& step = cache.step;
    float* x = atLeast(step.x, size);
    float* normed = atLeast(step.normed, size);
    float* query = atLeast(step.query, size);
    float* keys = atLeast(step.keys, size);
    float* values = atLeast(step.values, size);
    float* attended = atLeast(step.attended, size);
    float* hidden = atLeast(step.hidden, std::size_t(count) * feedForward);
    for (int i = 0; i < count; ++i) {
        float* row = x + std::size_t(i) * width;
        weights.tokenEmbedding.widenRow(tokens[i], row);
        // Positions continue from the cached tokens: with 4 tokens cached, the first new one takes
        // position row 4, not row 0.
        const float* position = weights.textPositions + std::size_t(start + i) * width;
        for (int j = 0; j < width; ++j)
            row[j] += position[j];
    }

    const kernels::LinearInput normedRows{normed, count, width};
    const kernels::LinearInput attendedRows{attended, count, width};
    // With 4 tokens cached and 3 new ones, 3 queries meet 7 keys. The trailing start places the
    // first query among those keys for the causal attention; the cross-attention leaves that field
    // empty because a token may attend to the whole audio.
    const kernels::AttentionShape selfShape{count, start + count, config.decoderHeads,
                                            width / config.decoderHeads, start};
    const kernels::AttentionShape crossShape{
        count, cache.audioLength, config.decoderHeads, width / config.decoderHeads, {}};
    for (std::size_t l = 0; l < weights.decoderLayers.size(); ++l) {
        const DecoderLayerWeights& layer = weights.decoderLayers[l];
        KvCache::Layer& memory = cache.layers[l];

        // The normalised copy goes into a separate buffer because x must keep its unnormalised
        // values for the residual additions below.
        kernels::layerNorm(x, count, width, layer.selfAttentionNorm.gamma,
                           layer.selfAttentionNorm.beta, kLayerNormEpsilon, normed, pool);
        const std::array projections{into(layer.selfAttention.query, query, width),
                                     into(layer.selfAttention.key, keys, width),
                                     into(layer.selfAttention.value, values, width)};
        kernels::linear(normedRows, projections, pool);
        // The new keys and values are stored before the attention runs, because it reads them from
        // the stores: each new token attends to itself and its predecessors in this call as well
        // as to the cached ones.
        memory.selfKeys.write(keys, width, start, count);
        memory.selfValues.write(values, width, start, count);
        kernels::attention(query, width, memory.selfKeys.source(), memory.selfValues.source(),
                           selfShape, attended, pool);
        // Product::accumulate adds the projection to x, which forms the residual connection;
        // replacing would drop everything the earlier blocks contributed.
        kernels::linear(attendedRows,
                        into(layer.selfAttention.output, x, width, Product::accumulate), pool);

        kernels::layerNorm(x, count, width, layer.crossAttentionNorm.gamma,
                           layer.crossAttentionNorm.beta, kLayerNormEpsilon, normed, pool);
        // Only the query is projected here, since the keys and values depend on the audio alone
        // and were stored once for the window. The query buffer is free again once self-attention
        // has finished.
        kernels::linear(normedRows, into(layer.crossAttention.query, query, width), pool);
        kernels::attention(query, width, memory.crossKeys.source(), memory.crossValues.source(),
                           crossShape, attended, pool);
        kernels::linear(attendedRows,
                        into(layer.crossAttention.output, x, width, Product::accumulate), pool);

        kernels::layerNorm(x, count, width, layer.feedForwardNorm.gamma, layer.feedForwardNorm.beta,
                           kLayerNormEpsilon, normed, pool);
        kernels::linear(
            normedRows,
            into(layer.feedForwardIn, hidden, feedForward, Product::replace, Activation::gelu),
            pool);
        kernels::linear({hidden, count, feedForward},
                        into(layer.feedForwardOut, x, width, Product::accumulate), pool);
    }
    // The length moves only after the last layer, as every layer writes its keys and values at the
    // same start. The next call continues from here.
    cache.length = start + count;

    // Only the last token's row is projected onto the vocabulary, so a long prompt costs one row
    // of logits. Its normalised form lands in the first row of normed, where useStoredLogits looks
    // for it.
    const float* last = x + std::size_t(count - 1) * width;
    kernels::layerNorm(last, 1, width, weights.decoderNorm.gamma, weights.decoderNorm.beta,
                       kLayerNormEpsilon, normed, pool);
    logits.resize(config.vocabularySize);
    const LinearTarget vocabulary{&weights.outputProjection, nullptr, logits.data(),
                                  config.vocabularySize};
    kernels::linear({normed, 1, width}, vocabulary, pool);
}

void useStoredLogits(const WhisperModel& model, const KvCache& cache, std::span<const int> tokens,
                     std::vector<float>& logits)
{
    const WeightMatrix& stored = model.weights().storedOutputProjection;
    // Sharing the same data means forward already used the stored rows, so the logits stay as they
    // are.
    if (stored.data == model.weights().outputProjection.data)
        return;
    // forward() leaves the last token's final LayerNorm here.
    const float* normed = cache.step.normed.data();
    std::vector<float> row(std::size_t(stored.cols));
    for (const int token : tokens) {
        stored.widenRow(token, row.data());
        // Each logit is the dot product of the token's stored row with the normalised state,
        // summed in double. Logits of tokens not listed keep the values forward gave them, so
        // logits must still have its full vocabulary size.
        double sum = 0;
        for (int j = 0; j < stored.cols; ++j)
            sum += double(row[std::size_t(j)]) * normed[j];
        logits[std::size_t(token)] = float(sum);
    }
}

namespace {

double bytesPerToken(const WhisperModel& model, std::optional<TensorType> matrixType)
{
    const ModelConfig& config = model.config();
    const double width = config.width;
    const auto matrixBytes = [&](const WeightMatrix& matrix) {
        // Without a type the matrix reports its own size; with one, a 384 × 384 matrix counted as
        // F16 gives 384 · 384 · 2 = 294912 bytes.
        return matrixType ? double(matrix.rows) * matrix.cols * elementBytes(*matrixType)
                          : double(matrix.bytes());
    };
    const auto linearBytes = [&](const LinearWeights& linear) {
        // Biases count as 4 bytes per output whatever type the matrices are counted in.
        return matrixBytes(linear.weight) + (linear.bias ? 4.0 * linear.out : 0.0);
    };
    double bytes = matrixBytes(model.weights().outputProjection);
    // The last term of each layer's sum covers its three LayerNorms, each with a gamma and a beta
    // of width 4-byte floats: 9216 bytes at width 384.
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

} // namespace

double weightBytesPerToken(const WhisperModel& model)
{
    return bytesPerToken(model, std::nullopt);
}

double weightBytesPerToken(const WhisperModel& model, TensorType matrixType)
{
    return bytesPerToken(model, matrixType);
}

double crossAttentionBytesPerToken(const WhisperModel& model)
{
    return crossAttentionBytesPerToken(model, crossAttentionType(model));
}

double crossAttentionBytesPerToken(const WhisperModel& model, TensorType type)
{
    const ModelConfig& config = model.config();
    const int headDim = config.width / config.decoderHeads;
    // Q8 rows also carry 16-bit scales, one per group of values within each head. The division
    // rounds up, so a partly filled last group still counts a whole scale.
    const double scaleBytes = type == TensorType::Q8 ? double(config.decoderHeads) *
                                                           ((headDim + kQ8Group - 1) / kQ8Group) *
                                                           sizeof(std::uint16_t)
                                                     : 0.0;
    // The factor 2 stands for keys plus values, and the positions are those of a whole window.
    // Four layers, 1500 positions and width 384 in F16 give 2 · 4 · 1500 · 768 = 9216000 bytes.
    return 2.0 * config.decoderLayers * config.audioPositions *
           (config.width * elementBytes(type) + scaleBytes);
}

} // namespace quillon::whisper::decoder
