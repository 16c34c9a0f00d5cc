// Every optimised kernel against its plain scalar twin, on random shapes chosen to hit the
// awkward cases: one row, sizes that do not divide into tiles, strided inputs, causal offsets.
#include "KernelTesting.h"
#include "TestModels.h"

#include "platform/whisper/AttentionKernels.h"
#include "platform/whisper/Kernels.h"
#include "platform/whisper/QuantisedKernels.h"
#include "platform/whisper/ReferenceKernels.h"
#include "platform/whisper/VectorMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>

namespace quillon::whisper {
namespace {

using testing::kernelPool;
using testing::kKernelTolerance;
using testing::normalisedError;
using testing::randomValues;

struct MatmulCase
{
    int m, n, k, lda, ldb;
    bool bias, accumulate;
    kernels::Activation activation = kernels::Activation::none;
};

TEST(Kernels, MatrixProductsMatchTheReference)
{
    const MatmulCase cases[] = {
        {1, 51865, 64, 64, 64, false, false}, // one row: the vocabulary projection
        {1, 37, 19, 19, 19, true, true},
        {3, 64, 64, 64, 64, true, false}, // a few rows: a prefix
        {1500, 96, 64, 64, 64, true, true},
        {257, 131, 77, 80, 90, true, false},                            // strided rows, odd sizes
        {300, 200, 48, 48, 48, true, false, kernels::Activation::gelu}, // a feed-forward layer
        {1, 300, 33, 33, 33, false, false, kernels::Activation::gelu},
        {17, 5, 3, 3, 3, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.m << "x" << c.n << "x" << c.k);
        const auto a = randomValues(std::size_t(c.m) * c.lda, 1);
        const auto b = randomValues(std::size_t(c.n) * c.ldb, 2);
        const auto bias = randomValues(c.n, 3);
        auto fast = randomValues(std::size_t(c.m) * c.n, 4);
        auto plain = fast;
        const kernels::TransposedProduct product{
            .a = {a.data(), c.m, c.k, c.lda},
            .b = {b.data(), c.n, c.k, c.ldb},
            .bias = c.bias ? bias.data() : nullptr,
            .c = fast.data(),
            .cStride = c.n,
            .product = c.accumulate ? kernels::Product::accumulate : kernels::Product::replace,
            .activation = c.activation};
        kernels::matmulTransposed(product, kernelPool());
        auto plainProduct = product;
        plainProduct.c = plain.data();
        reference::matmulTransposed(plainProduct);
        EXPECT_LT(normalisedError(fast.data(), plain.data(), fast.size()), kKernelTolerance);
    }
}

TEST(Kernels, LayerNormGeluAndSoftmaxMatchTheReference)
{
    for (const auto& [rows, cols] : {std::pair{1, 64}, {1500, 384}, {7, 1280}, {3, 5}}) {
        SCOPED_TRACE(::testing::Message() << rows << "x" << cols);
        const std::size_t count = std::size_t(rows) * cols;
        const auto x = randomValues(count, 5, 3.0f);
        const auto gamma = randomValues(cols, 6), beta = randomValues(cols, 7);
        std::vector<float> fast(count), plain(count);
        kernels::layerNorm(x.data(), rows, cols, gamma.data(), beta.data(), 1e-5f, fast.data(),
                           kernelPool());
        reference::layerNorm(x.data(), rows, cols, gamma.data(), beta.data(), 1e-5f, plain.data());
        EXPECT_LT(normalisedError(fast.data(), plain.data(), count), kKernelTolerance);

        fast = plain = randomValues(count, 8, 6.0f);
        kernels::gelu(fast.data(), count, kernelPool());
        reference::gelu(plain.data(), count);
        EXPECT_LT(normalisedError(fast.data(), plain.data(), count), kKernelTolerance);

        fast = plain = randomValues(count, 9, 20.0f);
        kernels::softmaxRows(fast.data(), rows, cols, kernelPool());
        reference::softmaxRows(plain.data(), rows, cols);
        EXPECT_LT(normalisedError(fast.data(), plain.data(), count), kKernelTolerance);
    }
}

TEST(Kernels, ConvolutionsMatchTheReference)
{
    using kernels::Activation;
    struct Case
    {
        int tIn, cIn, cOut, stride;
        Activation activation;
    };
    for (const auto& c :
         {Case{3000, 80, 64, 1, Activation::gelu}, Case{3000, 64, 64, 2, Activation::none},
          Case{9, 5, 7, 2, Activation::gelu}, Case{1, 3, 4, 1, Activation::none}}) {
        SCOPED_TRACE(::testing::Message()
                     << c.tIn << " " << c.cIn << "->" << c.cOut << " " << int(c.activation));
        const auto in = randomValues(std::size_t(c.tIn) * c.cIn, 10);
        const auto weight = randomValues(std::size_t(c.cOut) * c.cIn * 3, 11);
        const auto bias = randomValues(c.cOut, 12);
        const int tOut = (c.tIn - 1) / c.stride + 1;
        std::vector<float> fast(std::size_t(tOut) * c.cOut), plain(fast.size());
        kernels::conv1d(in.data(), c.tIn, c.cIn, weight.data(), bias.data(), c.cOut, c.stride,
                        fast.data(), kernelPool(), c.activation);
        reference::conv1d(in.data(), c.tIn, c.cIn, weight.data(), bias.data(), c.cOut, c.stride,
                          plain.data());
        if (c.activation == Activation::gelu)
            reference::gelu(plain.data(), plain.size());
        EXPECT_LT(normalisedError(fast.data(), plain.data(), fast.size()), kKernelTolerance);
    }
}

// How a test lays out keys and values: as the encoder's projections leave them (position-major,
// heads side by side, rows padded) or as the decoder's cache keeps them (head-major, f32, f16 or
// 8 bits in groups).
enum class Layout { positionMajor, headMajor, headMajorHalf, headMajorQ8 };

struct AttentionCase
{
    int tq, tk, heads, headDim;
    std::optional<int> causalOffset;
    Layout layout;
};

// The memory of a head-major layout.
struct HeadMajorCopies
{
    std::vector<float> floats;
    std::vector<std::uint16_t> halves;
    std::vector<std::int8_t> bytes;
    std::vector<std::uint16_t> scales; // [heads × positions × groups]
};

// The values in the layout, and where they are: `copies` holds them when head-major. The 8-bit
// rows are the engine's own quantisation; the reference reads them through their scales.
kernels::AttentionSource laidOut(const std::vector<float>& values, const AttentionCase& c,
                                 int positionStride, HeadMajorCopies& copies)
{
    if (c.layout == Layout::positionMajor)
        return {values.data(), TensorType::F32, std::size_t(c.headDim),
                std::size_t(positionStride)};
    const std::size_t elements = std::size_t(c.heads) * c.tk * c.headDim;
    const int groups = (c.headDim + kQ8Group - 1) / kQ8Group;
    copies.floats.resize(elements);
    copies.halves.resize(elements);
    copies.bytes.resize(elements);
    copies.scales.resize(std::size_t(c.heads) * c.tk * groups);
    for (int h = 0; h < c.heads; ++h)
        for (int p = 0; p < c.tk; ++p) {
            const std::size_t row = std::size_t(h) * c.tk + p;
            for (int d = 0; d < c.headDim; ++d) {
                const std::size_t at = row * c.headDim + d;
                copies.floats[at] = values[std::size_t(p) * positionStride + h * c.headDim + d];
                copies.halves[at] = narrowHalf(copies.floats[at]);
            }
            kernels::quantiseRow(copies.floats.data() + row * c.headDim, c.headDim,
                                 copies.bytes.data() + row * c.headDim,
                                 copies.scales.data() + row * groups);
        }
    const std::size_t headStride = std::size_t(c.tk) * c.headDim;
    switch (c.layout) {
    case Layout::headMajorHalf:
        return {copies.halves.data(), TensorType::F16, headStride, std::size_t(c.headDim)};
    case Layout::headMajorQ8:
        return {copies.bytes.data(),    TensorType::Q8,       headStride,
                std::size_t(c.headDim), copies.scales.data(), std::size_t(c.tk) * groups,
                std::size_t(groups)};
    default:
        return {copies.floats.data(), TensorType::F32, headStride, std::size_t(c.headDim)};
    }
}

TEST(Kernels, AttentionMatchesTheReference)
{
    const AttentionCase cases[] = {
        {1500, 1500, 4, 16, {}, Layout::positionMajor}, // the encoder's full attention
        {1, 1500, 2, 32, {}, Layout::positionMajor},    // one token's cross-attention
        {1, 1500, 3, 64, {}, Layout::headMajorHalf},    // the same over an f16 cache
        {1, 40, 4, 16, 39, Layout::headMajor},          // one token over the cache
        {5, 12, 3, 8, 7, Layout::headMajor},            // a prefix after cached positions
        {3, 17, 2, 44, {}, Layout::headMajorHalf},      // a head width of no whole block
        {8, 9, 2, 5, 1, Layout::headMajor},             // the most few queries, ragged
        {70, 70, 2, 8, 0, Layout::positionMajor},       // several query blocks, causal
        {1500, 1500, 1, 64, {}, Layout::positionMajor}, // one head, a short last block
        {130, 130, 20, 8, {}, Layout::positionMajor},   // many heads, a ragged last block
        {1100, 1100, 3, 16, 0, Layout::positionMajor},  // long blocks, causal, ragged
        {9, 300, 3, 40, {}, Layout::headMajorHalf},     // a prompt over the f16 cache
        {12, 20, 2, 16, 8, Layout::headMajor},          // a prompt over the cache, causal
        {3, 1200, 2, 16, 0, Layout::headMajor},         // spans of keys, most of them empty
        {2, 700, 2, 24, 600, Layout::headMajorHalf},    // spans of a long causal cache
        {1, 1500, 3, 64, {}, Layout::headMajorQ8},      // cross-attention over an 8-bit cache
        {2, 300, 2, 96, {}, Layout::headMajorQ8},       // an odd number of groups
        {3, 50, 2, 40, {}, Layout::headMajorQ8},        // a short last group
        {9, 300, 3, 64, {}, Layout::headMajorQ8},       // a prompt over the 8-bit cache
    };
    for (const auto instructions : {kernels::Instructions::best, kernels::Instructions::scalar}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.tq << "x" << c.tk << " heads " << c.heads << "x" << c.headDim
                         << " layout " << int(c.layout) << " causal " << c.causalOffset.has_value()
                         << (instructions == kernels::Instructions::best ? " best" : " scalar"));
            const int width = c.heads * c.headDim, ld = width + 3;
            const auto q = randomValues(std::size_t(c.tq) * ld, 13, 2.0f);
            const auto k = randomValues(std::size_t(c.tk) * ld, 14, 2.0f);
            const auto v = randomValues(std::size_t(c.tk) * ld, 15);
            HeadMajorCopies keyCopies, valueCopies;
            const auto keys = laidOut(k, c, ld, keyCopies);
            const auto values = laidOut(v, c, ld, valueCopies);
            const kernels::AttentionShape shape{c.tq, c.tk, c.heads, c.headDim, c.causalOffset};
            std::vector<float> fast(std::size_t(c.tq) * width), plain(fast.size());
            kernels::attention(q.data(), ld, keys, values, shape, fast.data(), kernelPool(),
                               instructions);
            reference::attention(q.data(), ld, keys, values, shape, plain.data());
            EXPECT_LT(normalisedError(fast.data(), plain.data(), fast.size()), kKernelTolerance);
        }
    }
}

TEST(Kernels, NarrowingToHalfRoundsToNearestEven)
{
    struct Case
    {
        float value;
        std::uint16_t half;
    };
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {1.0f + 1.0f / 2048, 0x3C00}, // halfway: to the even neighbour below
        {1.0f + 3.0f / 2048, 0x3C02}, // halfway: to the even neighbour above
        {65504.0f, 0x7BFF},           // the largest half
        {65520.0f, 0x7C00},           // halfway to 2^16: to infinity
        {5.9604645e-8f, 0x0001},      // the smallest subnormal
        {2.9802322e-8f, 0x0000},      // half of it: to even, zero
        {6.1035156e-5f, 0x0400},      // the smallest normal
        {-0.0f, 0x8000},
        {std::numeric_limits<float>::infinity(), 0x7C00},
    };
    for (const auto& c : cases)
        EXPECT_EQ(narrowHalf(c.value), c.half) << c.value;
    EXPECT_EQ(narrowHalf(std::nanf("")) & 0x7C00, 0x7C00);
    EXPECT_NE(narrowHalf(std::nanf("")) & 0x3FF, 0);

    // The vector code gives the scalar bits for every value, on ragged lengths.
    auto values = randomValues(1003, 16, 70000.0f);
    const auto small = randomValues(97, 17, 1e-4f);
    values.insert(values.end(), small.begin(), small.end());
    for (const Case& c : cases)
        values.push_back(c.value);
    std::vector<std::uint16_t> fast(values.size()), plain(values.size());
    kernels::narrowToHalf(values.data(), values.size(), fast.data());
    kernels::narrowToHalf(values.data(), values.size(), plain.data(),
                          kernels::Instructions::scalar);
    EXPECT_EQ(fast, plain);
}

TEST(Kernels, FastExpIsAccurateOverItsRange)
{
    for (float x = -80.0f; x < 80.0f; x += 0.37f)
        EXPECT_NEAR(kernels::fastExp(x) / std::exp(double(x)), 1.0, 1e-6) << x;
    EXPECT_EQ(kernels::fastExp(-1e30f) < 1e-37f, true);
}

// The values whose handling a vector form gets wrong first: beyond the clamp, infinities, NaN,
// denormals and signed zeros, on a ragged length so the scalar tail runs too.
std::vector<float> edgeAndRandomValues()
{
    std::vector<float> values = randomValues(1003, 23, 100.0f);
    const float infinity = std::numeric_limits<float>::infinity();
    for (float edge : {-1e30f, -87.5f, -87.0f, 88.0f, 88.5f, 1e30f, -infinity, infinity,
                       std::nanf(""), 1e-40f, -1e-40f, 0.0f, -0.0f, -9.0f, 9.0f})
        values.push_back(edge);
    return values;
}

// Equal, both NaN, or within `relative` of the scalar value plus `absolute`.
::testing::AssertionResult closeTo(float vector, float scalar, double relative, double absolute)
{
    if (std::isnan(vector) && std::isnan(scalar))
        return ::testing::AssertionSuccess();
    if (vector == scalar ||
        std::abs(double(vector) - scalar) <= relative * std::abs(scalar) + absolute)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << vector << " against " << scalar;
}

TEST(Kernels, VectorExponentialsMatchTheScalarForm)
{
    constexpr double kTwoUlps = 2.4e-7;
    const std::vector<float> values = edgeAndRandomValues();
    for (const float shift : {0.0f, 12.5f}) {
        SCOPED_TRACE(shift);
        std::vector<float> vector = values, scalar = values;
        const float vectorSum = kernels::exponentiateValues(vector.data(), vector.size(), shift);
        const float scalarSum = kernels::exponentiateValues(scalar.data(), scalar.size(), shift,
                                                            kernels::Instructions::scalar);
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_TRUE(closeTo(vector[i], scalar[i], kTwoUlps, 0)) << "e^(" << values[i] << ")";
        EXPECT_TRUE(std::isnan(vectorSum) && std::isnan(scalarSum)) << "a NaN spreads to the sum";
        EXPECT_TRUE(std::isnan(vector[values.size() - 7])) << "NaN stays NaN";
    }
    // Without the NaN, the sums agree as the terms do.
    std::vector<float> finite = randomValues(1003, 29, 30.0f), plain = finite;
    EXPECT_TRUE(closeTo(kernels::exponentiateValues(finite.data(), finite.size(), 30.0f),
                        kernels::exponentiateValues(plain.data(), plain.size(), 30.0f,
                                                    kernels::Instructions::scalar),
                        1e-5, 0));
}

TEST(Kernels, VectorGeluMatchesTheScalarFormAndTheErfDefinition)
{
    const std::vector<float> values = edgeAndRandomValues();
    std::vector<float> vector = values, scalar = values;
    kernels::geluValues(vector.data(), vector.size());
    kernels::geluValues(scalar.data(), scalar.size(), kernels::Instructions::scalar);
    for (std::size_t i = 0; i < values.size(); ++i) {
        SCOPED_TRACE(values[i]);
        // Near −3 and below, 1 + erf cancels: a rounding of erf is the error that stays.
        EXPECT_TRUE(closeTo(vector[i], scalar[i], 1e-6, 1.2e-7 * std::abs(values[i])));
        if (std::isfinite(values[i]) && std::abs(values[i]) < 50.0f) {
            const double x = values[i];
            const double exact = 0.5 * x * (1.0 + std::erf(x / std::sqrt(2.0)));
            EXPECT_NEAR(vector[i], exact, 1e-6 * std::abs(exact) + 1e-7 * std::abs(x) + 1e-30);
        }
    }
}

// The pieces of a parallel pass move with the thread count: a value's result must not.
TEST(Kernels, VectorMathGivesAValueTheSameBitsWhereverItsRangeIsCut)
{
    const std::vector<float> values = randomValues(1003, 31, 20.0f);
    std::vector<float> whole = values;
    kernels::geluValues(whole.data(), whole.size());
    std::vector<float> wholeExp = values;
    kernels::exponentiateValues(wholeExp.data(), wholeExp.size(), 3.0f);
    for (const std::size_t cut :
         {std::size_t(1), std::size_t(5), std::size_t(13), std::size_t(500)}) {
        SCOPED_TRACE(cut);
        std::vector<float> pieces = values, piecesExp = values;
        kernels::geluValues(pieces.data(), cut);
        kernels::geluValues(pieces.data() + cut, pieces.size() - cut);
        kernels::exponentiateValues(piecesExp.data(), cut, 3.0f);
        kernels::exponentiateValues(piecesExp.data() + cut, piecesExp.size() - cut, 3.0f);
        EXPECT_EQ(pieces, whole);
        EXPECT_EQ(piecesExp, wholeExp);
    }
}

// The largest value is exact, so both forms give the same bits: over tails past the vectors,
// NaNs passed over wherever they stand, a row of −∞ or of NaN alone.
TEST(Kernels, LargestValueIsTheSameInBothForms)
{
    const float infinity = std::numeric_limits<float>::infinity();
    const float nan = std::nanf("");
    std::vector<float> rising = randomValues(1003, 37, 50.0f);
    std::sort(rising.begin(), rising.end());
    // The largest value, then a NaN where the same vector lane reads it later.
    std::vector<float> largestBeforeNan(70, 1.0f);
    largestBeforeNan[0] = 9.0f;
    largestBeforeNan[24] = 5.0f; // the largest of the part from 24 on
    largestBeforeNan[32] = largestBeforeNan[64] = nan;
    const std::vector<std::vector<float>> rows = {
        largestBeforeNan,
        {largestBeforeNan.begin() + 24, largestBeforeNan.begin() + 48},
        randomValues(1003, 38, 50.0f),
        rising,                           // the largest last, in the tail
        {rising.rbegin(), rising.rend()}, // the largest first
        {nan, -3.0f, nan, -7.0f, -1.0f, nan, -2.0f, -9.0f, -4.0f, nan},
        std::vector<float>(37, -infinity),
        std::vector<float>(40, nan),
        {-5.0f},
        {},
    };
    for (std::size_t r = 0; r < rows.size(); ++r) {
        SCOPED_TRACE(::testing::Message() << "row " << r);
        const std::vector<float>& row = rows[r];
        float expected = -infinity;
        for (const float value : row)
            if (value > expected)
                expected = value;
        for (const std::size_t count : {row.size(), row.size() / 2, std::size_t(0)}) {
            EXPECT_EQ(kernels::largestValue(row.data(), count),
                      kernels::largestValue(row.data(), count, kernels::Instructions::scalar))
                << count << " values";
        }
        EXPECT_EQ(kernels::largestValue(row.data(), row.size()), expected);
    }
}

// The bias and GELU applied to a finished piece of a product give the bits of the addition
// followed by the GELU pass, whatever columns the piece covers.
TEST(Kernels, AddingThenActivatingIsTheAdditionFollowedByTheActivation)
{
    const std::vector<float> values = edgeAndRandomValues();
    const std::vector<float> bias = randomValues(values.size(), 33, 4.0f);
    for (const kernels::Activation activation :
         {kernels::Activation::none, kernels::Activation::gelu}) {
        std::vector<float> apart = values;
        for (std::size_t i = 0; i < apart.size(); ++i)
            apart[i] += bias[i];
        if (activation == kernels::Activation::gelu)
            kernels::geluValues(apart.data(), apart.size());
        for (const std::size_t cut : {std::size_t(0), std::size_t(3), std::size_t(64)}) {
            SCOPED_TRACE(::testing::Message() << int(activation) << " cut " << cut);
            std::vector<float> fused = values;
            kernels::addThenActivate(fused.data(), bias.data(), cut, activation);
            kernels::addThenActivate(fused.data() + cut, bias.data() + cut, fused.size() - cut,
                                     activation);
            for (std::size_t i = 0; i < values.size(); ++i)
                EXPECT_TRUE(closeTo(fused[i], apart[i], 0, 0)) << "at " << i;
            std::vector<float> scalar = values;
            kernels::addThenActivate(scalar.data(), bias.data(), scalar.size(), activation,
                                     kernels::Instructions::scalar);
            for (std::size_t i = 0; i < values.size(); ++i)
                EXPECT_TRUE(closeTo(fused[i], scalar[i], 1e-6,
                                    1.2e-7 * std::abs(double(values[i]) + bias[i])))
                    << "at " << i;
        }
    }
    // Without a bias only the activation applies.
    std::vector<float> alone = values, gelu = values;
    kernels::addThenActivate(alone.data(), nullptr, alone.size(), kernels::Activation::gelu);
    kernels::geluValues(gelu.data(), gelu.size());
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_TRUE(closeTo(alone[i], gelu[i], 0, 0)) << "at " << i;
}

// Both forms of a row's LayerNorm, on rows whose mean is far from zero (a one-pass variance
// loses its digits there) and on lengths that leave a tail past the vectors.
TEST(Kernels, NormalisedRowsMatchTheReferenceInBothForms)
{
    for (const int cols : {1, 5, 8, 64, 1283}) {
        const auto gamma = randomValues(std::size_t(cols), 34), beta = randomValues(cols, 35);
        std::vector<float> x = randomValues(std::size_t(cols), 36, 2.0f);
        for (float& value : x)
            value += 1000.0f;
        std::vector<float> plain(x.size());
        reference::layerNorm(x.data(), 1, cols, gamma.data(), beta.data(), 1e-5f, plain.data());
        for (const auto instructions :
             {kernels::Instructions::best, kernels::Instructions::scalar}) {
            SCOPED_TRACE(::testing::Message()
                         << cols
                         << (instructions == kernels::Instructions::best ? " best" : " scalar"));
            std::vector<float> fast(x.size(), 7.0f);
            kernels::normaliseRow(x.data(), x.size(), gamma.data(), beta.data(), 1e-5f, fast.data(),
                                  instructions);
            for (int i = 0; i < cols; ++i)
                EXPECT_NEAR(fast[i], plain[i], 2e-4) << "at " << i;
        }
    }
}

} // namespace
} // namespace quillon::whisper
