#pragma once

#include "platform/whisper/AttentionKernels.h"
#include "platform/whisper/ModelConfig.h"
#include "platform/whisper/PageBuffer.h"

#include <cstdint>
#include <vector>

namespace quillon::whisper {

// Keys or values of one attention for every position, head-major ([heads × positions ×
// headDim]) so that a decoding step reads each head's as one stream. Only the pages of the
// positions written take memory: a window that decodes a few dozen tokens pays for those.
class HeadMajorStore
{
public:
    HeadMajorStore(TensorType type, int heads, int positions, int headDim);

    // Position-major rows [count × heads·headDim] (row stride `stride`) into positions
    // first … first + count − 1.
    void write(const float* rows, int stride, int first, int count);

    kernels::AttentionSource source() const;

    // Hands the pages back; every position reads as zeros until written again.
    void release();

private:
    int groups() const { return (m_headDim + kQ8Group - 1) / kQ8Group; }

    TensorType m_type;
    int m_heads, m_positions, m_headDim;
    PageMapping m_values; // F32, F16 or Q8 elements
    PageMapping m_scales; // Q8: a half per group of each head's row, [heads × positions × groups]
};

// The decoder's memory for one window: per layer, the keys and values of every text position
// decoded so far, and the keys and values of the encoder output that cross-attention reads
// (computed once per window, kept in f16 for a model whose weights are half precision and in
// 8 bits for 8-bit decoder weights).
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

    // Hands back every layer's keys and values before a new window is encoded: the old ones are
    // dead by then, and the encoder's working memory takes their place until the new ones are
    // written.
    void releaseWindow();

    std::vector<Layer> layers;
    StepBuffers step;
    int capacity = 0;    // text positions
    int length = 0;      // positions held; rewinding is setting it lower
    int audioLength = 0; // encoder positions the cross-attention reads: those of the window
};

} // namespace quillon::whisper
