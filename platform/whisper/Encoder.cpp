#include "platform/whisper/Encoder.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Kernels.h"
#include "platform/whisper/LinearKernels.h"
#include "platform/whisper/LogMel.h"
#include "platform/whisper/WhisperModel.h"

namespace quillon::whisper::encoder {

namespace {

constexpr float layerNormEpsilon = 1e-5f;

using kernels::Product;

void linear(const std::vector<float>& in, int rows, const LinearWeights& weights, float* out,
            Product product, ComputePool& pool)
{
    kernels::linear(in.data(), rows, weights.in, weights.weight, weights.bias, out, weights.out,
                    product, pool);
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

    std::vector<float> first(std::size_t(LogMel::frames) * width);
    kernels::conv1d(mel.data(), LogMel::frames, config.melBins, weights.conv1Weight,
                    weights.conv1Bias, width, 1, first.data(), pool);
    kernels::gelu(first.data(), first.size(), pool);
    out.resize(std::size_t(steps) * width);
    kernels::conv1d(first.data(), LogMel::frames, width, weights.conv2Weight, weights.conv2Bias,
                    width, 2, out.data(), pool);
    kernels::gelu(out.data(), out.size(), pool);
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] += weights.audioPositions[i];

    std::vector<float> normed(out.size()), query(out.size()), key(out.size()), value(out.size()),
        attended(out.size());
    std::vector<float> hidden(std::size_t(steps) * config.encoderFeedForward);
    for (const EncoderLayerWeights& layer : weights.encoderLayers) {
        kernels::layerNorm(out.data(), steps, width, layer.attentionNorm.gamma,
                           layer.attentionNorm.beta, layerNormEpsilon, normed.data(), pool);
        linear(normed, steps, layer.attention.query, query.data(), Product::replace, pool);
        linear(normed, steps, layer.attention.key, key.data(), Product::replace, pool);
        linear(normed, steps, layer.attention.value, value.data(), Product::replace, pool);
        kernels::attention(query.data(), width, key.data(), value.data(), width, steps, steps,
                           config.encoderHeads, headDim, false, 0, attended.data(), pool);
        linear(attended, steps, layer.attention.output, out.data(), Product::accumulate, pool);

        kernels::layerNorm(out.data(), steps, width, layer.feedForwardNorm.gamma,
                           layer.feedForwardNorm.beta, layerNormEpsilon, normed.data(), pool);
        linear(normed, steps, layer.feedForwardIn, hidden.data(), Product::replace, pool);
        kernels::gelu(hidden.data(), hidden.size(), pool);
        linear(hidden, steps, layer.feedForwardOut, out.data(), Product::accumulate, pool);
    }
    kernels::layerNorm(out.data(), steps, width, weights.encoderNorm.gamma,
                       weights.encoderNorm.beta, layerNormEpsilon, out.data(), pool);
}

double flopCount(const ModelConfig& config)
{
    const double width = config.width, steps = config.audioPositions;
    const double convolutions =
        2.0 * LogMel::frames * width * config.melBins * 3 + 2.0 * steps * width * width * 3;
    const double projections = 4 * 2.0 * steps * width * width;
    const double attention = 2 * 2.0 * steps * steps * width;
    const double feedForward = 2 * 2.0 * steps * width * config.encoderFeedForward;
    return convolutions + config.encoderLayers * (projections + attention + feedForward);
}

} // namespace quillon::whisper::encoder
