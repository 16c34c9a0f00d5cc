#pragma once
// Multi-head scaled dot-product attention over keys and values in any layout and in 32-bit
// floats or f16. A few queries (a decoding step) read each head's keys and values once with
// plain dot products; many queries (the encoder, a prompt) take one matrix product per head
// and block of queries.

#include "platform/whisper/Kernels.h"
#include "platform/whisper/WeightMatrix.h"

#include <cstddef>
#include <optional>

namespace quillon::whisper {

class ComputePool;

namespace kernels {

// Keys or values as attention reads them: position p of head h starts at element
// h·headStride + p·rowStride of data.
struct AttentionSource
{
    const void* data = nullptr;
    TensorType type = TensorType::F32; // F32 or F16
    std::size_t headStride = 0;
    std::size_t rowStride = 0;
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
