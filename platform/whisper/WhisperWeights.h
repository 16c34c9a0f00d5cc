#pragma once

#include "core/Result.h"
#include "platform/whisper/ModelConfig.h"
#include "platform/whisper/WeightMatrix.h"

#include <vector>

namespace quillon::whisper {

class SafeTensors;

// Views of the model's weights; they point into the model's mapping or its converted buffers
// and live as long as the model. The matrices stay in their stored type; the small vectors
// (biases, norms, positions, convolutions) are 32-bit floats. A linear layer's weight holds one
// output per row: [out × in].
struct LinearWeights
{
    WeightMatrix weight;
    const float* bias = nullptr; // absent for the key projections
    int out = 0;
    int in = 0;
};

struct LayerNormWeights
{
    const float* gamma = nullptr;
    const float* beta = nullptr;
};

struct AttentionWeights
{
    LinearWeights query, key, value, output;
};

struct EncoderLayerWeights
{
    LayerNormWeights attentionNorm;
    AttentionWeights attention;
    LayerNormWeights feedForwardNorm;
    LinearWeights feedForwardIn, feedForwardOut;
};

struct DecoderLayerWeights
{
    LayerNormWeights selfAttentionNorm;
    AttentionWeights selfAttention;
    LayerNormWeights crossAttentionNorm;
    AttentionWeights crossAttention;
    LayerNormWeights feedForwardNorm;
    LinearWeights feedForwardIn, feedForwardOut;
};

struct WhisperWeights
{
    const float* conv1Weight = nullptr; // [width × melBins × 3]
    const float* conv1Bias = nullptr;
    const float* conv2Weight = nullptr; // [width × width × 3]
    const float* conv2Bias = nullptr;
    const float* audioPositions = nullptr; // [1500 × width]
    std::vector<EncoderLayerWeights> encoderLayers;
    LayerNormWeights encoderNorm;

    WeightMatrix tokenEmbedding;          // [vocabulary × width]
    const float* textPositions = nullptr; // [textPositions × width]
    std::vector<DecoderLayerWeights> decoderLayers;
    LayerNormWeights decoderNorm;
    WeightMatrix outputProjection; // the embedding unless the file has proj_out
    // The output projection as the file stores it, whatever form the decoder reads it in.
    WeightMatrix storedOutputProjection;

    // Finds every tensor the config calls for under the Hugging Face names (with or without
    // the "model." prefix), each with exactly its expected shape.
    static Result<WhisperWeights> load(SafeTensors& file, const ModelConfig& config);
};

} // namespace quillon::whisper
