#pragma once

#include "platform/whisper/AttentionKernels.h"
#include "platform/whisper/Kernels.h"

#include <cstddef>

namespace quillon::whisper::reference {

// Plain scalar versions of the kernels in Kernels.h, written for clarity, with double
// accumulators; the tests hold the optimised kernels against them.

void matmulTransposed(const kernels::TransposedProduct& product);
void layerNorm(const float* x, int rows, int cols, const float* gamma, const float* beta, float eps,
               float* out);
void gelu(float* x, std::size_t count);
void softmaxRows(float* x, int rows, int cols);
void conv1d(const float* in, int tIn, int cIn, const float* weight, const float* bias, int cOut,
            int stride, float* out);
void attention(const float* q, int ldq, const kernels::AttentionSource& keys,
               const kernels::AttentionSource& values, const kernels::AttentionShape& shape,
               float* out);

} // namespace quillon::whisper::reference
