#include "platform/whisper/Encoder.h"

#include "platform/whisper/AttentionKernels.h"
#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Kernels.h"
#include "platform/whisper/LayerProducts.h"
#include "platform/whisper/LinearKernels.h"
#include "platform/whisper/LogMel.h"
#include "platform/whisper/PageBuffer.h"
#include "platform/whisper/WhisperModel.h"

#include <algorithm>
#include <array>

namespace quillon::whisper::encoder {

namespace {

constexpr float kLayerNormEpsilon = 1e-5f;

using kernels::Activation;
using kernels::LinearTarget;
using kernels::Product;

// The layers' working memory for one pass, handed back to the system when the pass ends: it is
// the peak of a window's memory, and the decoder's caches of the window are written only after
// it is gone. Buffers whose lives do not overlap share pages.
struct Scratch
{
    Scratch(const ModelConfig& config, int positions)
        : normed(std::size_t(positions) * config.width, PageUse::whole)
        , projected(std::max(std::size_t(3) * positions * config.width,
                             std::size_t(positions) * config.encoderFeedForward),
                    PageUse::whole)
    {
    }

    // Each block's LayerNorm, then its attention's output.
    PageBuffer<float> normed;
    // The first convolution's output [2·positions × width]; then in each layer the query, key
    // and value [positions × width] one after another (which hold more), then the feed-forward's
    // hidden layer.
    PageBuffer<float> projected;
};

// The two convolutions, their GELUs and the positions: [positions × width] into `out`.
void embedAudio(const WhisperModel& model, const std::vector<float>& mel, int positions,
                float* first, std::vector<float>& out, ComputePool& pool)
{
    const ModelConfig& config = model.config();
    const WhisperWeights& weights = model.weights();
    const int width = config.width;
    const int frames = 2 * positions;
    kernels::conv1d(mel.data(), frames, config.melBins, weights.conv1Weight, weights.conv1Bias,
                    width, 1, first, pool, Activation::gelu);
    out.resize(std::size_t(positions) * width);
    kernels::conv1d(first, frames, width, weights.conv2Weight, weights.conv2Bias, width, 2,
                    out.data(), pool, Activation::gelu);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] += weights.audioPositions[i];
}

} // namespace

void encode(const WhisperModel& model, const std::vector<float>& mel, int positions,
            std::vector<float>& out, ComputePool& pool)
{
    const ModelConfig& config = model.config();
    const WhisperWeights& weights = model.weights();
    const int width = config.width;
    const int steps = std::clamp(positions, 1, config.audioPositions);
    const int headDim = width / config.encoderHeads;
    const int feedForward = config.encoderFeedForward;

    Scratch scratch(config, steps);
    embedAudio(model, mel, steps, scratch.projected.data(), out, pool);

    const std::size_t rows = std::size_t(steps) * width;
    float* normed = scratch.normed.data();
    float* query = scratch.projected.data();
    float* key = query + rows;
    float* value = key + rows;
    float* hidden = scratch.projected.data();
    const kernels::LinearInput normedRows{normed, steps, width};
    const kernels::AttentionShape shape{steps, steps, config.encoderHeads, headDim, {}};
    // Keys and values as the projections leave them: position-major, heads side by side.
    const auto rowsOf = [&](const float* data) {
        return kernels::AttentionSource{data, TensorType::F32, std::size_t(headDim),
                                        std::size_t(width)};
    };
    for (const EncoderLayerWeights& layer : weights.encoderLayers) {
        kernels::layerNorm(out.data(), steps, width, layer.attentionNorm.gamma,
                           layer.attentionNorm.beta, kLayerNormEpsilon, normed, pool);
        const std::array projections{into(layer.attention.query, query, width),
                                     into(layer.attention.key, key, width),
                                     into(layer.attention.value, value, width)};
        kernels::linear(normedRows, projections, pool);
        // The LayerNorm's rows are spent: the attention's output takes their place.
        float* attended = normed;
        kernels::attention(query, width, rowsOf(key), rowsOf(value), shape, attended, pool);
        kernels::linear({attended, steps, width},
                        into(layer.attention.output, out.data(), width, Product::accumulate), pool);

        kernels::layerNorm(out.data(), steps, width, layer.feedForwardNorm.gamma,
                           layer.feedForwardNorm.beta, kLayerNormEpsilon, normed, pool);
        kernels::linear(
            normedRows,
            into(layer.feedForwardIn, hidden, feedForward, Product::replace, Activation::gelu),
            pool);
        kernels::linear({hidden, steps, feedForward},
                        into(layer.feedForwardOut, out.data(), width, Product::accumulate), pool);
    }
    kernels::layerNorm(out.data(), steps, width, weights.encoderNorm.gamma,
                       weights.encoderNorm.beta, kLayerNormEpsilon, out.data(), pool);
}

double flopCount(const ModelConfig& config)
{
    const double width = config.width, steps = config.audioPositions;
    const double convolutions =
        2.0 * LogMel::kFrames * width * config.melBins * 3 + 2.0 * steps * width * width * 3;
    const double projections = 4 * 2.0 * steps * width * width;
    const double attention = 2 * 2.0 * steps * steps * width;
    const double feedForward = 2 * 2.0 * steps * width * config.encoderFeedForward;
    return convolutions + config.encoderLayers * (projections + attention + feedForward);
}

} // namespace quillon::whisper::encoder
