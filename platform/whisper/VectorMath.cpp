/*
 * Computes the softmax, GELU and LayerNorm steps over arrays of floats. Each public function asks
 * useVectors whether to take its eight-lane form or a plain loop. The eight-lane forms handle full
 * groups of eight first and then the remainder, mostly through tailMask, with exp8 and gelu8 doing
 * the arithmetic on a group. No state is kept between calls; the arrays are changed in place,
 * except that normaliseRow writes to a separate output pointer.
 */
#include "platform/whisper/VectorMath.h"

#include "platform/whisper/HalfVectors.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quillon::whisper::kernels {

namespace {

constexpr int kWidth = 8;

// fastExp's constants (Kernels.h).
constexpr float kLowest = -87.0f;
// Between the two bounds, n in exp8 runs from -126 to 127. The biased exponent then stays within 1
// to 254, so 2^n is a normal, finite float; wider bounds would spill into the patterns for zero
// and infinity.
constexpr float kHighest = 88.0f;
constexpr float kLog2e = 1.44269504f;
// ln 2 split in two parts whose sum is about 0.693147181. Subtracting n times the small part
// separately keeps digits that a single float constant would lose.
constexpr float kLn2High = 0.693145752f;
constexpr float kLn2Low = 1.42860677e-6f;
// Highest power first, close to 1/720, 1/120, 1/24, 1/6, 1/2, 1 and 1, the order in which Horner's
// scheme consumes them.
constexpr float kExpCoefficients[] = {0.00138888892f, 0.00833336264f, 0.0416666418f, 0.166666672f,
                                      0.5f,           1.0f,           1.0f};

// erfApprox's constants (Kernels.cpp).
constexpr float kErfP = 0.3275911f;
// Also highest power first. The polynomial has no constant term, hence the extra multiplication by
// t after the loop.
constexpr float kErfCoefficients[] = {1.061405429f, -1.453152027f, 1.421413741f, -0.284496736f,
                                      0.254829592f};
constexpr float kInverseSqrt2 = 0.707106781f;

// The one gate to the functions compiled for AVX2 and FMA. Their instructions fault on a processor
// that lacks them, so new callers must ask here first. A request for scalar wins over what the
// processor can do.
bool useVectors(Instructions instructions)
{
    return instructions != Instructions::scalar && processorHasHalfVectors();
}

// Writes x as n · ln 2 + r with n whole and r at most about 0.35 in size, takes e^r from the
// polynomial and scales it by 2^n. For x = 1, n is 1, r is 0.3069, the polynomial gives 1.3591 and
// the result is 2.7183.
[[gnu::target("avx2,fma")]] inline __m256 exp8(__m256 x)
{
    // max and min return their second operand for a NaN, so a NaN goes through as NaN.
    x = _mm256_min_ps(_mm256_set1_ps(kHighest), _mm256_max_ps(_mm256_set1_ps(kLowest), x));
    const __m256 n =
        _mm256_round_ps(_mm256_mul_ps(x, _mm256_set1_ps(kLog2e)), _MM_FROUND_TO_NEAREST_INT);
    __m256 r = _mm256_fnmadd_ps(n, _mm256_set1_ps(kLn2High), x);
    r = _mm256_fnmadd_ps(n, _mm256_set1_ps(kLn2Low), r);
    __m256 p = _mm256_set1_ps(kExpCoefficients[0]);
    for (int i = 1; i < int(std::size(kExpCoefficients)); ++i)
        p = _mm256_fmadd_ps(p, r, _mm256_set1_ps(kExpCoefficients[i]));
    // Builds 2^n directly from its bits: n = 1 gives 128 in the exponent field, which is 2.0. For
    // a NaN these bits mean nothing, but p is NaN by then and so is the product.
    const __m256i exponent =
        _mm256_slli_epi32(_mm256_add_epi32(_mm256_cvtps_epi32(n), _mm256_set1_epi32(127)), 23);
    return _mm256_mul_ps(p, _mm256_castsi256_ps(exponent));
}

// Takes erf of |x|/√2, as the approximation is meant for arguments from zero up, and restores the
// sign afterwards. For x = 1, t is 0.8119 and erf 0.6827, so the result is 0.5 · 1 · 1.6827 =
// 0.8413.
[[gnu::target("avx2,fma")]] inline __m256 gelu8(__m256 x)
{
    const __m256 sign = _mm256_set1_ps(-0.0f);
    const __m256 z = _mm256_mul_ps(x, _mm256_set1_ps(kInverseSqrt2));
    const __m256 a = _mm256_andnot_ps(sign, z);
    const __m256 one = _mm256_set1_ps(1.0f);
    const __m256 t = _mm256_div_ps(one, _mm256_fmadd_ps(_mm256_set1_ps(kErfP), a, one));
    __m256 poly = _mm256_set1_ps(kErfCoefficients[0]);
    for (int i = 1; i < int(std::size(kErfCoefficients)); ++i)
        poly = _mm256_fmadd_ps(poly, t, _mm256_set1_ps(kErfCoefficients[i]));
    poly = _mm256_mul_ps(poly, t);
    const __m256 magnitude =
        _mm256_fnmadd_ps(poly, exp8(_mm256_xor_ps(sign, _mm256_mul_ps(a, a))), one);
    // erf is odd, so the sign bit of z is all that erf(|z|) lacks. For large negative x the sum 1
    // + erf goes to 0, for large positive x to 2, which makes the result tend to 0 or to x.
    const __m256 erf = _mm256_or_ps(magnitude, _mm256_and_ps(sign, z));
    return _mm256_mul_ps(_mm256_mul_ps(_mm256_set1_ps(0.5f), x), _mm256_add_ps(one, erf));
}

// The same steps as gelu8 for one value. gelu8 fuses its multiplications and additions, so the
// last bits of the two can differ.
float geluOne(float x)
{
    const float z = x * kInverseSqrt2;
    const float a = std::fabs(z);
    const float t = 1.0f / (1.0f + kErfP * a);
    float poly = kErfCoefficients[0];
    for (int i = 1; i < int(std::size(kErfCoefficients)); ++i)
        poly = poly * t + kErfCoefficients[i];
    const float erf = std::copysign(1.0f - poly * t * fastExp(-a * a), z);
    return 0.5f * x * (1.0f + erf);
}

// The lanes of a tail of `count` < 8 values: all bits set in the first `count`.
[[gnu::target("avx2,fma")]] inline __m256i tailMask(std::size_t count)
{
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    // A count of 3 sets lanes 0, 1 and 2, the ones whose index is below 3; a count of 0 sets none.
    return _mm256_cmpgt_epi32(_mm256_set1_epi32(int(count)), lanes);
}

// A tail goes through the same lanes as the rest, masked, so that a value's result never depends
// on where the range it came in begins or ends (the pieces of a parallel pass move with the
// thread count).
[[gnu::target("avx2,fma")]] float exponentiateWithVectors(float* x, std::size_t count, float shift)
{
    const __m256 shifted = _mm256_set1_ps(shift);
    __m256 sums = _mm256_setzero_ps();
    std::size_t i = 0;
    for (; i + kWidth <= count; i += kWidth) {
        const __m256 e = exp8(_mm256_sub_ps(_mm256_loadu_ps(x + i), shifted));
        _mm256_storeu_ps(x + i, e);
        sums = _mm256_add_ps(sums, e);
    }
    if (i < count) {
        const __m256i mask = tailMask(count - i);
        const __m256 e = exp8(_mm256_sub_ps(_mm256_maskload_ps(x + i, mask), shifted));
        _mm256_maskstore_ps(x + i, mask, e);
        // Unused lanes were loaded as 0 and so hold e^(-shift) here; without the mask they would
        // be added to the sum.
        sums = _mm256_add_ps(sums, _mm256_and_ps(e, _mm256_castsi256_ps(mask)));
    }
    return horizontalSum(sums);
}

[[gnu::target("avx2,fma")]] void geluWithVectors(float* x, std::size_t count)
{
    std::size_t i = 0;
    for (; i + kWidth <= count; i += kWidth)
        _mm256_storeu_ps(x + i, gelu8(_mm256_loadu_ps(x + i)));
    if (i < count) {
        // The masked load and store leave memory beyond the range untouched, so x needs no
        // padding.
        const __m256i mask = tailMask(count - i);
        _mm256_maskstore_ps(x + i, mask, gelu8(_mm256_maskload_ps(x + i, mask)));
    }
}

[[gnu::target("avx2,fma")]] inline __m256 normalised(__m256 value, __m256 mean, __m256 scale,
                                                     __m256 gamma, __m256 beta)
{
    return _mm256_fmadd_ps(_mm256_mul_ps(_mm256_sub_ps(value, mean), scale), gamma, beta);
}

// Takes the running maximum as an argument so that largestWithVectors can pass its lanes through
// here and then go on with the leftover values.
float largestOfValues(const float* x, std::size_t count, float highest)
{
    // std::max keeps its first operand when the second is NaN.
    for (std::size_t i = 0; i < count; ++i)
        highest = std::max(highest, x[i]);
    return highest;
}

[[gnu::target("avx2,fma")]] float largestWithVectors(const float* x, std::size_t count)
{
    // Four separate running maxima, so that a comparison need not wait for the one just before it.
    // Of 70 values, 64 go through in two rounds of 32 and the last 6 one by one.
    constexpr int kChains = 4;
    __m256 highest[kChains];
    for (__m256& chain : highest)
        chain = _mm256_set1_ps(-INFINITY);
    std::size_t i = 0;
    // maxps gives its second operand when either is NaN: the running maximum, never NaN.
    for (; i + kChains * kWidth <= count; i += kChains * kWidth)
        for (int c = 0; c < kChains; ++c)
            highest[c] = _mm256_max_ps(_mm256_loadu_ps(x + i + c * kWidth), highest[c]);
    for (; i + kWidth <= count; i += kWidth)
        highest[0] = _mm256_max_ps(_mm256_loadu_ps(x + i), highest[0]);
    const __m256 all =
        _mm256_max_ps(_mm256_max_ps(highest[0], highest[1]), _mm256_max_ps(highest[2], highest[3]));
    alignas(32) float lanes[kWidth];
    _mm256_store_ps(lanes, all);
    // A maximum is the same however the values are grouped, so this tail needs no mask. With no
    // values at all, -INFINITY comes through.
    return largestOfValues(x + i, count - i, largestOfValues(lanes, kWidth, -INFINITY));
}

// Three passes: the mean, the squared distances from it, then the output. count must not be 0,
// which normaliseRow ensures. out may equal x, because the mean and scale are finished before the
// first store and each group is loaded before it is overwritten.
[[gnu::target("avx2,fma")]] void normaliseWithVectors(const float* x, std::size_t count,
                                                      const float* gamma, const float* beta,
                                                      float eps, float* out)
{
    // The part made of full groups: a count of 20 gives 16, leaving a tail of 4.
    const std::size_t whole = count / kWidth * kWidth;
    const __m256i tail = tailMask(count - whole);
    const __m256 tailBits = _mm256_castsi256_ps(tail);
    __m256 sums = _mm256_setzero_ps();
    for (std::size_t i = 0; i < whole; i += kWidth)
        sums = _mm256_add_ps(sums, _mm256_loadu_ps(x + i));
    if (whole < count)
        sums = _mm256_add_ps(sums, _mm256_maskload_ps(x + whole, tail));
    const __m256 mean = _mm256_set1_ps(horizontalSum(sums) / float(count));
    __m256 squares = _mm256_setzero_ps();
    for (std::size_t i = 0; i < whole; i += kWidth) {
        const __m256 centred = _mm256_sub_ps(_mm256_loadu_ps(x + i), mean);
        squares = _mm256_fmadd_ps(centred, centred, squares);
    }
    if (whole < count) {
        // Unused lanes load as 0 and become -mean after the subtraction. Left unmasked with 5
        // values and a mean of 2, the three spare lanes would add 12 to the squares.
        const __m256 centred =
            _mm256_and_ps(_mm256_sub_ps(_mm256_maskload_ps(x + whole, tail), mean), tailBits);
        squares = _mm256_fmadd_ps(centred, centred, squares);
    }
    // Divides by count, not count - 1. A positive eps keeps the root above zero when all values of
    // the row are equal.
    const __m256 scale =
        _mm256_set1_ps(1.0f / std::sqrt(horizontalSum(squares) / float(count) + eps));
    for (std::size_t i = 0; i < whole; i += kWidth)
        _mm256_storeu_ps(out + i,
                         normalised(_mm256_loadu_ps(x + i), mean, scale, _mm256_loadu_ps(gamma + i),
                                    _mm256_loadu_ps(beta + i)));
    if (whole < count)
        _mm256_maskstore_ps(out + whole, tail,
                            normalised(_mm256_maskload_ps(x + whole, tail), mean, scale,
                                       _mm256_maskload_ps(gamma + whole, tail),
                                       _mm256_maskload_ps(beta + whole, tail)));
}

[[gnu::target("avx2,fma")]] inline __m256 activate8(__m256 x, Activation activation)
{
    return activation == Activation::gelu ? gelu8(x) : x;
}

// A null `add` means there is nothing to add. Sum and activation happen before the store, so each
// value is loaded and written once.
[[gnu::target("avx2,fma")]] void
addThenActivateWithVectors(float* x, const float* add, std::size_t count, Activation activation)
{
    std::size_t i = 0;
    for (; i + kWidth <= count; i += kWidth) {
        const __m256 value = _mm256_loadu_ps(x + i);
        _mm256_storeu_ps(
            x + i,
            activate8(add ? _mm256_add_ps(value, _mm256_loadu_ps(add + i)) : value, activation));
    }
    if (i < count) {
        const __m256i mask = tailMask(count - i);
        const __m256 value = _mm256_maskload_ps(x + i, mask);
        _mm256_maskstore_ps(
            x + i, mask,
            activate8(add ? _mm256_add_ps(value, _mm256_maskload_ps(add + i, mask)) : value,
                      activation));
    }
}

} // namespace

float largestValue(const float* x, std::size_t count, Instructions instructions)
{
    if (useVectors(instructions))
        return largestWithVectors(x, count);
    return largestOfValues(x, count, -INFINITY);
}

// The exponent is clamped, so a value far below shift, even -infinity, gives about 1.6e-38 and not
// 0. The vector form adds up in eight lanes, so its sum can differ from this loop's in the last
// bits.
float exponentiateValues(float* x, std::size_t count, float shift, Instructions instructions)
{
    if (useVectors(instructions))
        return exponentiateWithVectors(x, count, shift);
    float sum = 0;
    for (std::size_t i = 0; i < count; ++i) {
        x[i] = fastExp(x[i] - shift);
        sum += x[i];
    }
    return sum;
}

void geluValues(float* x, std::size_t count, Instructions instructions)
{
    if (useVectors(instructions))
        return geluWithVectors(x, count);
    for (std::size_t i = 0; i < count; ++i)
        x[i] = geluOne(x[i]);
}

void normaliseRow(const float* x, std::size_t count, const float* gamma, const float* beta,
                  float eps, float* out, Instructions instructions)
{
    // The mean of no values would be 0/0; out is left untouched.
    if (count == 0)
        return;
    if (useVectors(instructions))
        return normaliseWithVectors(x, count, gamma, beta, eps, out);
    float sum = 0;
    for (std::size_t i = 0; i < count; ++i)
        sum += x[i];
    const float mean = sum / float(count);
    float squares = 0;
    for (std::size_t i = 0; i < count; ++i)
        squares += (x[i] - mean) * (x[i] - mean);
    const float scale = 1.0f / std::sqrt(squares / float(count) + eps);
    for (std::size_t i = 0; i < count; ++i)
        out[i] = (x[i] - mean) * scale * gamma[i] + beta[i];
}

void addThenActivate(float* x, const float* add, std::size_t count, Activation activation,
                     Instructions instructions)
{
    // With nothing to add and no activation, the values are already the result.
    if (!add && activation == Activation::none)
        return;
    if (useVectors(instructions))
        return addThenActivateWithVectors(x, add, count, activation);
    for (std::size_t i = 0; i < count; ++i) {
        const float sum = add ? x[i] + add[i] : x[i];
        x[i] = activation == Activation::gelu ? geluOne(sum) : sum;
    }
}

} // namespace quillon::whisper::kernels
