#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>

namespace quillon::whisper {

class ComputePool;

// The optimised kernels of the forward pass. Matrices are row-major; a weight matrix holds
// one output per row, as the model files store them. Each kernel has a plain scalar twin in
// ReferenceKernels.h that the tests compare it with.
namespace kernels {

// C[m×n] = A[m×k] · B[n×k]ᵀ (+ bias[n]); with accumulate, the product is added to C.
void matmulTransposed(const float* a, int m, int k, int lda, const float* b, int n, int ldb,
                      const float* bias, float* c, int ldc, bool accumulate, ComputePool& pool);

// Per row: (x − mean) / sqrt(variance + eps) · gamma + beta.
void layerNorm(const float* x, int rows, int cols, const float* gamma, const float* beta, float eps,
               float* out, ComputePool& pool);

// GELU with the exact (erf) form, in place.
void gelu(float* x, std::size_t count, ComputePool& pool);

// Numerically stable softmax of each row, in place.
void softmaxRows(float* x, int rows, int cols, ComputePool& pool);

// 1-D convolution with kernel width 3 and padding 1 over time-major input [tIn × cIn];
// weight [cOut × cIn × 3]; output time-major [tOut × cOut], tOut = (tIn − 1) / stride + 1.
void conv1d(const float* in, int tIn, int cIn, const float* weight, const float* bias, int cOut,
            int stride, float* out, ComputePool& pool);

// Multi-head scaled dot-product attention. q [tq × heads·headDim] with row stride ldq, k and
// v [tk × heads·headDim] with row stride ldkv, out [tq × heads·headDim] dense. With causal,
// query i sees keys 0 … causalOffset + i.
void attention(const float* q, int ldq, const float* k, const float* v, int ldkv, int tq, int tk,
               int heads, int headDim, bool causal, int causalOffset, float* out,
               ComputePool& pool);

// Exponential with a relative error of a few 1e-7 that the compiler can vectorise:
// e^x = 2^n · e^r with |r| ≤ ln2/2, e^r by its Taylor polynomial to degree 6.
inline float fastExp(float x)
{
    x = std::min(std::max(x, -87.0f), 88.0f);
    const float shifter = 12582912.0f; // 1.5 · 2^23: adding it rounds to an integer
    const float n = (x * 1.44269504f + shifter) - shifter;
    const float r = (x - n * 0.693145752f) - n * 1.42860677e-6f;
    const float p =
        1.0f +
        r * (1.0f +
             r * (0.5f + r * (0.166666672f +
                              r * (0.0416666418f + r * (0.00833336264f + r * 0.00138888892f)))));
    return p * std::bit_cast<float>((static_cast<std::int32_t>(n) + 127) << 23);
}

} // namespace kernels
} // namespace quillon::whisper
