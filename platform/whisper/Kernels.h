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

// Which instructions a kernel may use: the best the processor has, AVX2 even where it has
// wider ones, or the portable scalar code that tests compare the vector code with.
enum class Instructions { best, avx2, scalar };

enum class Product {
    replace,    // C = A·Bᵀ (+ bias)
    accumulate, // C += A·Bᵀ (+ bias)
};

// Applied to a product's result after its bias, while each piece of it is still in the cache.
enum class Activation { none, gelu };

// A row-major matrix of floats that a kernel reads; `stride` is the distance between rows.
struct MatrixView
{
    const float* data = nullptr;
    int rows = 0;
    int cols = 0;
    int stride = 0;
};

// C[a.rows × b.rows] = A · Bᵀ (+ bias[b.rows]), A and B sharing their column count.
struct TransposedProduct
{
    MatrixView a;
    MatrixView b;
    const float* bias = nullptr;
    float* c = nullptr;
    int cStride = 0;
    Product product = Product::replace;
    Activation activation = Activation::none;
};

void matmulTransposed(const TransposedProduct& product, ComputePool& pool);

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
            int stride, float* out, ComputePool& pool, Activation activation = Activation::none);

// A finished piece of a product, rows × cols with row stride ldc: each row gains the bias
// (when there is one) and then goes through the activation.
void finishTile(float* c, int rows, int cols, int ldc, const float* bias, Activation activation);

// GELU over a range, and the softmax of one row, on the calling thread.
void geluRange(float* x, std::size_t count);
void softmaxRow(float* row, int cols);
// The parts of a softmax computed in pieces: the row's largest value, and e^(x − highest) in
// place with the sum of those.
float largestOfRow(const float* row, int cols);
float exponentiateRow(float* row, int cols, float highest);

// Exponential with a relative error of a few 1e-7 (VectorMath.h has its eight-lane form):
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
