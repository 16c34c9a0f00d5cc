#include "platform/whisper/Encoder.h"

#include "platform/whisper/AttentionKernels.h"
#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Kernels.h"
#include "platform/whisper/LayerProducts.h"
#include "platform/whisper/LinearKernels.h"
#include "platform/whisper/LogMel.h"
#include "platform/whisper/WhisperModel.h"

#include <array>

namespace quillon::whisper::encoder {

namespace {

constexpr float kLayerNormEpsilon = 1e-5f;

using kernels::Activation;
using kernels::LinearTarget;
using kernels::Product;

// The two convolutions, their GELUs and the positions: [audioPositions × width] into `out`. The
// first convolution's output, at twice the positions, is gone before the layers' buffers are
// made: the encoder's buffers are the peak of a window's memory.
void embedAudio(const WhisperModel& model, const std::vector<float>& mel, std::vector<float>& out,
                ComputePool& pool)
{
    const ModelConfig& config = model.config();
    const WhisperWeights& weights = model.weights();
    const int width = config.width;
    std::vector<float> first(std::size_t(LogMel::kFrames) * width);
    kernels::conv1d(mel.data(), LogMel::kFrames, config.melBins, weights.conv1Weight,
                    weights.conv1Bias, width, 1, first.data(), pool);
    kernels::gelu(first.data(), first.size(), pool);
    out.resize(std::size_t(config.audioPositions) * width);
    kernels::conv1d(first.data(), LogMel::kFrames, width, weights.conv2Weight, weights.conv2Bias,
                    width, 2, out.data(), pool);
    kernels::gelu(out.data(), out.size(), pool);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] += weights.audioPositions[i];
}

} // namespace

void encode(const WhisperModel& model, const std::vector<float>& mel, std::vector<float>& out,
            ComputePool& pool)
{
    const ModelConfig& config = model.config();
    const WhisperWeights& weights = model.weights();
    const int width = config.width;
    const int steps = config.audioPositions;
    const int headDim = width / config.encoderHeads;

    embedAudio(model, mel, out, pool);

    std::vector<float> normed(out.size()), query(out.size()), key(out.size()), value(out.size()),
        attended(out.size());
    std::vector<float> hidden(std::size_t(steps) * config.encoderFeedForward);
    const int feedForward = config.encoderFeedForward;
    const kernels::LinearInput normedRows{normed.data(), steps, width};
    const kernels::AttentionShape shape{steps, steps, config.encoderHeads, headDim, {}};
    // Keys and values as the projections leave them: position-major, heads side by side.
    const auto rowsOf = [&](const std::vector<float>& data) {
        return kernels::AttentionSource{data.data(), TensorType::F32, std::size_t(headDim),
                                        std::size_t(width)};
    };
    for (const EncoderLayerWeights& layer : weights.encoderLayers) {
        kernels::layerNorm(out.data(), steps, width, layer.attentionNorm.gamma,
                           layer.attentionNorm.beta, kLayerNormEpsilon, normed.data(), pool);
        const std::array projections{into(layer.attention.query, query.data(), width),
                                     into(layer.attention.key, key.data(), width),
                                     into(layer.attention.value, value.data(), width)};
        kernels::linear(normedRows, projections, pool);
        kernels::attention(query.data(), width, rowsOf(key), rowsOf(value), shape, attended.data(),
                           pool);
        kernels::linear({attended.data(), steps, width},
                        into(layer.attention.output, out.data(), width, Product::accumulate), pool);

        kernels::layerNorm(out.data(), steps, width, layer.feedForwardNorm.gamma,
                           layer.feedForwardNorm.beta, kLayerNormEpsilon, normed.data(), pool);
        kernels::linear(normedRows,
                        into(layer.feedForwardIn, hidden.data(), feedForward, Product::replace,
                             Activation::gelu),
                        pool);
        kernels::linear({hidden.data(), steps, feedForward},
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
