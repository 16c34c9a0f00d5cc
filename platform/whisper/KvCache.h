#pragma once

#include "platform/whisper/AttentionKernels.h"
#include "platform/whisper/ModelConfig.h"

#include <cstdint>
#include <vector>

namespace quillon::whisper {

// Keys or values of one attention for every position, head-major ([heads × positions ×
// headDim]) so that a decoding step reads each head's as one stream.
class HeadMajorStore
{
public:
    HeadMajorStore(TensorType type, int heads, int positions, int headDim);

    // Position-major rows [count × heads·headDim] (row stride `stride`) into positions
    // first … first + count − 1.
    void write(const float* rows, int stride, int first, int count);

    kernels::AttentionSource source() const;

private:
    TensorType m_type;
    int m_heads, m_positions, m_headDim;
    std::vector<float> m_floats;         // F32
    std::vector<std::uint16_t> m_halves; // F16
};

// The decoder's memory for one window: per layer, the keys and values of every text position
// decoded so far, and the keys and values of the encoder output that cross-attention reads
// (computed once per window, kept in f16 for a model whose weights are half precision).
struct KvCache
{
    struct Layer
    {
        HeadMajorStore selfKeys;    // [heads × textPositions × headDim]
        HeadMajorStore selfValues;  // [heads × textPositions × headDim]
        HeadMajorStore crossKeys;   // [heads × audioPositions × headDim]
        HeadMajorStore crossValues; // [heads × audioPositions × headDim]
    };

    // The activations of a step, kept so that decoding a token allocates nothing; each is
    // [rows × its width] for the step's rows.
    struct StepBuffers
    {
        std::vector<float> x, normed, query, keys, values, attended, hidden;
    };

    KvCache(const ModelConfig& config, TensorType crossAttentionType);

    std::vector<Layer> layers;
    StepBuffers step;
    int capacity = 0; // text positions
    int length = 0;   // positions held; rewinding is setting it lower
};

} // namespace quillon::whisper
