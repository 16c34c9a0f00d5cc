#pragma once
// The exponential and GELU of the softmax and feed-forward kernels, eight lanes at a time with
// AVX2 and FMA where the processor has them (chosen once, at run time), else one value at a time.
// Each lane computes what fastExp and the erf form of GELU compute, within a few roundings: the
// same clamp, range reduction and polynomials, fused. Only for the kernels' own sources.

#include "platform/whisper/Kernels.h"

#include <cstddef>

namespace quillon::whisper::kernels {

// The largest of the values, NaNs passed over; −∞ for none.
float largestValue(const float* x, std::size_t count,
                   Instructions instructions = Instructions::best);

// x[i] = e^(x[i] − shift) in place; returns the sum of the results.
float exponentiateValues(float* x, std::size_t count, float shift,
                         Instructions instructions = Instructions::best);

// x[i] = x[i] · Φ(x[i]) in place, with erf by Abramowitz and Stegun 7.1.26.
void geluValues(float* x, std::size_t count, Instructions instructions = Instructions::best);

// One row's LayerNorm: (x − mean) / sqrt(variance + eps) · gamma + beta into out.
void normaliseRow(const float* x, std::size_t count, const float* gamma, const float* beta,
                  float eps, float* out, Instructions instructions = Instructions::best);

// x[i] += add[i] (when `add` is given), then the activation, in place, in one pass: the same
// values as the addition followed by geluValues.
void addThenActivate(float* x, const float* add, std::size_t count, Activation activation,
                     Instructions instructions = Instructions::best);

} // namespace quillon::whisper::kernels
