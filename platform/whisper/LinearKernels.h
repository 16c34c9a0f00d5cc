#pragma once
// Products of activations with weight matrices in their stored type. A few activation rows (a
// decoding step, a short prompt) read each weight row once for all of them, widening half
// precision on the fly (F16C and AVX2 where the processor has them); several matrices that
// read the same input (query, key and value) share one parallel pass. More rows widen a panel
// of weight rows per piece for the dense product, the pieces of matrices that share the input
// again in one pass.

#include "platform/whisper/Kernels.h"
#include "platform/whisper/WeightMatrix.h"

#include <span>

namespace quillon::whisper {

class ComputePool;

namespace kernels {

// Up to this many activation rows share one pass over the weights.
inline constexpr int kRowsPerWeightPass = 8;

// One product with the shared input: out[m × weights.rows] (row stride outStride) from the
// weights, the bias, and the activation applied after the bias (not with accumulate).
struct LinearTarget
{
    const WeightMatrix* weights = nullptr;
    const float* bias = nullptr;
    float* out = nullptr;
    int outStride = 0;
    Product product = Product::replace;
    Activation activation = Activation::none;
};

// The input is [m × weights.cols] with its row stride, the same for every target.
struct LinearInput
{
    const float* data = nullptr;
    int rows = 0;
    int stride = 0;
};

void linear(const LinearInput& in, std::span<const LinearTarget> targets, ComputePool& pool,
            Instructions instructions = Instructions::best);

inline void linear(const LinearInput& in, const LinearTarget& target, ComputePool& pool,
                   Instructions instructions = Instructions::best)
{
    linear(in, std::span(&target, 1), pool, instructions);
}

} // namespace kernels
} // namespace quillon::whisper
