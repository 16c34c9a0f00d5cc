#pragma once
// Multi-head scaled dot-product attention over keys and values in any layout and in 32-bit
// floats, f16 or 8 bits. A few queries (a decoding step) read each head's keys and values once with
// plain dot products; many queries (the encoder, a prompt) take one matrix product per head
// and block of queries.

#include "platform/whisper/Kernels.h"
#include "platform/whisper/WeightMatrix.h"

#include <cstddef>
#include <cstdint>
#include <optional>

namespace quillon::whisper {

class ComputePool;

namespace kernels {

// Keys or values as attention reads them: position p of head h starts at element
// h·headStride + p·rowStride of data. Q8 rows are cut into groups of kQ8Group from their
// start, each with a half-precision scale: group g of position p of head h has the scale
// scales[h·scaleHeadStride + p·scaleRowStride + g].
struct AttentionSource
{
    const void* data = nullptr;
    TensorType type = TensorType::F32; // F32, F16 or Q8
    std::size_t headStride = 0;
    std::size_t rowStride = 0;
    const std::uint16_t* scales = nullptr; // Q8 only
    std::size_t scaleHeadStride = 0;
    std::size_t scaleRowStride = 0;
};

struct AttentionShape
{
    int queries = 0;
    int keys = 0;
    int heads = 0;
    int headDim = 0;
    // With an offset, query i sees keys 0 … offset + i only.
    std::optional<int> causalOffset;
};

// Up to this many queries take the dot-product path.
inline constexpr int kFewQueries = 8;

// q [queries × heads·headDim] with row stride ldq; out [queries × heads·headDim] dense.
void attention(const float* q, int ldq, const AttentionSource& keys, const AttentionSource& values,
               const AttentionShape& shape, float* out, ComputePool& pool,
               Instructions instructions = Instructions::best);

// f16 values of the floats (to nearest, ties to even).
void narrowToHalf(const float* in, std::size_t count, std::uint16_t* out,
                  Instructions instructions = Instructions::best);

} // namespace kernels
} // namespace quillon::whisper
