// 8-bit weights: quantising keeps every value within half a step of its group's scale, and the
// products (AVX2 and the scalar twin) match the reference product of the activations with the
// dequantised weights, on ragged shapes, an odd number of groups, and every row count of one
// pass, to the activations' 16-bit rounding; the two agree with each other to float rounding.
#include "KernelTesting.h"
#include "TestModels.h"

#include "platform/whisper/LinearKernels.h"
#include "platform/whisper/QuantisedKernels.h"
#include "platform/whisper/ReferenceKernels.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillon::whisper {
namespace {

using kernels::Instructions;
using kernels::Product;
using testing::kernelPool;
using testing::kKernelTolerance;
using testing::normalisedError;
using testing::randomValues;

// The products round the activations to a 65,534th of each row's largest magnitude.
constexpr double kRoundedActivationTolerance = 4e-5;

std::vector<float> dequantised(const WeightMatrix& w)
{
    std::vector<float> out(std::size_t(w.rows) * w.cols);
    kernels::dequantiseRows(w, 0, w.rows, out.data());
    return out;
}

TEST(QuantisedKernels, QuantisedValuesStayWithinHalfAStepOfTheOriginals)
{
    constexpr int kCols = 88; // two whole groups and a short one
    auto values = randomValues(std::size_t(7) * kCols, 1, 3.0f);
    std::fill(values.begin() + kCols, values.begin() + kCols + 32, 0.0f); // a group of zeros
    values[5] = -40.0f; // one large value in a group
    const WeightMatrix original{TensorType::F32, values.data(), 7, kCols};
    const QuantisedMatrix q = kernels::quantise(original, kernelPool());
    const WeightMatrix w = q.view();
    const auto back = dequantised(w);
    for (int r = 0; r < w.rows; ++r) {
        for (int g = 0; g < w.groups(); ++g) {
            const float scale = widenHalf(w.scales[r * w.groups() + g]);
            float largest = 0;
            const int end = std::min(kCols, (g + 1) * kQ8Group);
            for (int j = g * kQ8Group; j < end; ++j)
                largest = std::max(largest, std::fabs(values[r * kCols + j]));
            // The scale is a half: within its rounding of the largest magnitude over 127.
            EXPECT_NEAR(scale, largest / 127.0f, largest / 127.0f / 2048) << r << " " << g;
            for (int j = g * kQ8Group; j < end; ++j)
                EXPECT_LE(std::fabs(back[r * kCols + j] - values[r * kCols + j]),
                          scale * 0.5f + 1e-7f)
                    << r << " " << j;
        }
    }
    EXPECT_NEAR(back[5], -40.0f, 40.0f / 2048); // the largest, to its half scale's rounding
    EXPECT_EQ(back[kCols + 4], 0.0f);
}

struct ProductCase
{
    int m, n, k;
    bool bias;
    Product product;
};

TEST(QuantisedKernels, ProductsMatchTheReferenceOfTheQuantisedValues)
{
    const ProductCase cases[] = {
        {1, 300, 768, false, Product::replace},  // one token
        {1, 45, 96, true, Product::accumulate},  // an odd number of groups
        {2, 30, 48, true, Product::replace},     // a short last group
        {4, 9, 7, false, Product::accumulate},   // only a short group
        {6, 21, 112, true, Product::replace},    // three whole groups and a short one
        {2, 17, 32, true, Product::replace},     // one group
        {3, 64, 160, true, Product::accumulate}, // five groups
        {5, 33, 5120, false, Product::replace},  // the feed-forward width
        {7, 20, 64, true, Product::replace},
        {8, 129, 224, true, Product::accumulate}, // the most rows of one pass
        {13, 50, 64, true, Product::replace},     // two passes
    };
    for (const Instructions instructions :
         {Instructions::best, Instructions::avx2, Instructions::scalar}) {
        for (const auto& c : cases) {
            SCOPED_TRACE(::testing::Message()
                         << c.m << "x" << c.n << "x" << c.k << " " << int(instructions));
            const auto a = randomValues(std::size_t(c.m) * c.k, 2);
            const auto values = randomValues(std::size_t(c.n) * c.k, 3, 0.2f);
            const QuantisedMatrix q =
                kernels::quantise({TensorType::F32, values.data(), c.n, c.k}, kernelPool());
            const WeightMatrix w = q.view();
            const auto bias = randomValues(c.n, 4);
            auto fast = randomValues(std::size_t(c.m) * c.n, 5);
            auto plain = fast;
            kernels::linear({a.data(), c.m, c.k},
                            {&w, c.bias ? bias.data() : nullptr, fast.data(), c.n, c.product},
                            kernelPool(), instructions);

            const auto widenedW = dequantised(w);
            reference::matmulTransposed({.a = {a.data(), c.m, c.k, c.k},
                                         .b = {widenedW.data(), c.n, c.k, c.k},
                                         .bias = c.bias ? bias.data() : nullptr,
                                         .c = plain.data(),
                                         .cStride = c.n,
                                         .product = c.product});
            EXPECT_LT(normalisedError(fast.data(), plain.data(), fast.size()),
                      kRoundedActivationTolerance);
        }
    }
}

TEST(QuantisedKernels, TheVectorKernelAndItsScalarTwinAgree)
{
    // Every group's sum is exact in integers in both; only the float sums' order differs.
    for (const auto& c :
         {ProductCase{1, 40, 768}, ProductCase{3, 20, 88}, ProductCase{8, 9, 5120}}) {
        SCOPED_TRACE(::testing::Message() << c.m << "x" << c.n << "x" << c.k);
        const auto a = randomValues(std::size_t(c.m) * c.k, 8);
        const auto values = randomValues(std::size_t(c.n) * c.k, 9, 0.2f);
        const QuantisedMatrix q =
            kernels::quantise({TensorType::F32, values.data(), c.n, c.k}, kernelPool());
        const WeightMatrix w = q.view();
        std::vector<float> vector(std::size_t(c.m) * c.n), scalar(vector.size());
        kernels::linear({a.data(), c.m, c.k}, {&w, nullptr, vector.data(), c.n}, kernelPool(),
                        Instructions::avx2);
        kernels::linear({a.data(), c.m, c.k}, {&w, nullptr, scalar.data(), c.n}, kernelPool(),
                        Instructions::scalar);
        EXPECT_LT(normalisedError(vector.data(), scalar.data(), vector.size()), 1e-6);
    }
}

TEST(QuantisedKernels, ActivationsThatAreNotFiniteCountAsZeroInBothKernels)
{
    constexpr int kCols = 72; // two whole groups and a short one
    auto a = randomValues(kCols, 10);
    const auto values = randomValues(std::size_t(5) * kCols, 11, 0.2f);
    const QuantisedMatrix q =
        kernels::quantise({TensorType::F32, values.data(), 5, kCols}, kernelPool());
    const WeightMatrix w = q.view();
    std::vector<float> zeroed = a;
    for (const int j : {3, 40, 70}) // in both whole groups and the short one
        zeroed[j] = 0;
    a[3] = INFINITY;
    a[40] = NAN;
    a[70] = -INFINITY;
    std::vector<float> expected(5);
    kernels::linear({zeroed.data(), 1, kCols}, {&w, nullptr, expected.data(), 5}, kernelPool(),
                    Instructions::scalar);
    for (const Instructions instructions : {Instructions::avx2, Instructions::scalar}) {
        SCOPED_TRACE(int(instructions));
        std::vector<float> out(5);
        kernels::linear({a.data(), 1, kCols}, {&w, nullptr, out.data(), 5}, kernelPool(),
                        instructions);
        EXPECT_LT(normalisedError(out.data(), expected.data(), out.size()), 1e-6);
    }
}

TEST(QuantisedKernels, ManyRowsMultiplyTheDequantisedWeights)
{
    const int m = 40, n = 70, k = 104;
    const auto a = randomValues(std::size_t(m) * k, 6);
    const auto values = randomValues(std::size_t(n) * k, 7);
    const QuantisedMatrix q =
        kernels::quantise({TensorType::F32, values.data(), n, k}, kernelPool());
    const WeightMatrix w = q.view();
    std::vector<float> fast(std::size_t(m) * n), plain(fast.size());
    kernels::linear({a.data(), m, k}, {&w, nullptr, fast.data(), n}, kernelPool());
    const auto widened = dequantised(w);
    reference::matmulTransposed({.a = {a.data(), m, k, k},
                                 .b = {widened.data(), n, k, k},
                                 .c = plain.data(),
                                 .cStride = n});
    EXPECT_LT(normalisedError(fast.data(), plain.data(), fast.size()), kKernelTolerance);
}

} // namespace
} // namespace quillon::whisper
