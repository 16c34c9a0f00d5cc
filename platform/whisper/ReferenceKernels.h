#pragma once

#include <cstddef>

namespace quillon::whisper::reference {

// Plain scalar versions of the kernels in Kernels.h, written for clarity, with double
// accumulators; the tests hold the optimised kernels against them.

void matmulTransposed(const float* a, int m, int k, int lda, const float* b, int n, int ldb,
                      const float* bias, float* c, int ldc, bool accumulate);
void layerNorm(const float* x, int rows, int cols, const float* gamma, const float* beta, float eps,
               float* out);
void gelu(float* x, std::size_t count);
void softmaxRows(float* x, int rows, int cols);
void conv1d(const float* in, int tIn, int cIn, const float* weight, const float* bias, int cOut,
            int stride, float* out);
void attention(const float* q, int ldq, const float* k, const float* v, int ldkv, int tq, int tk,
               int heads, int headDim, bool causal, int causalOffset, float* out);

} // namespace quillon::whisper::reference
