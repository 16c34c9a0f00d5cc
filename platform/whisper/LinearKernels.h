#pragma once
// Products of activations with a weight matrix in its stored type. Half-precision weights are
// widened inside the kernel: a few activation rows (a decoding step, a short prompt) read each
// weight row once for all of them, converting on the fly (F16C and AVX2 where the processor has
// them); more rows widen a panel of weight rows per thread for the dense product.

#include "platform/whisper/WeightMatrix.h"

namespace quillon::whisper {

class ComputePool;

namespace kernels {

enum class Product {
    replace,    // C = A·Wᵀ (+ bias)
    accumulate, // C += A·Wᵀ (+ bias)
};

// Which instructions the half-precision kernels may use: the best the processor has, or the
// portable scalar code that tests compare the vector code with.
enum class Instructions { best, scalar };

// Up to this many activation rows share one pass over the weights.
inline constexpr int kRowsPerWeightPass = 8;

// C[m × w.rows] (row stride ldc) from A[m × w.cols] (row stride lda) and the weights.
void linear(const float* a, int m, int lda, const WeightMatrix& w, const float* bias, float* c,
            int ldc, Product product, ComputePool& pool,
            Instructions instructions = Instructions::best);

} // namespace kernels
} // namespace quillon::whisper
