#pragma once
// A model layer's weights as the target of a product, for the encoder and the decoder.

#include "platform/whisper/LinearKernels.h"
#include "platform/whisper/WhisperWeights.h"

namespace quillon::whisper {

inline kernels::LinearTarget into(const LinearWeights& weights, float* out, int outStride,
                                  kernels::Product product = kernels::Product::replace,
                                  kernels::Activation activation = kernels::Activation::none)
{
    return {&weights.weight, weights.bias, out, outStride, product, activation};
}

} // namespace quillon::whisper
