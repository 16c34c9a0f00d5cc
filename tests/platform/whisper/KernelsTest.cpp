// Every optimised kernel against its plain scalar twin, on random shapes chosen to hit the
// awkward cases: one row, sizes that do not divide into tiles, strided inputs, causal offsets.
#include "TestModels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Kernels.h"
#include "platform/whisper/ReferenceKernels.h"
#include "platform/whisper/Sampler.h"

#include <gtest/gtest.h>

#include <cmath>

namespace quillon::whisper {
namespace {

using testing::normalisedError;

constexpr double tolerance = 1e-5;

std::vector<float> randomValues(std::size_t count, std::uint64_t seed, float spread = 1.0f)
{
    Random random(seed);
    std::vector<float> values(count);
    for (float& value : values)
        value = float((random.uniform() * 2 - 1) * spread);
    return values;
}

ComputePool& pool()
{
    static ComputePool instance(4);
    return instance;
}

struct MatmulCase
{
    int m, n, k, lda, ldb;
    bool bias, accumulate;
};

TEST(Kernels, MatrixProductsMatchTheReference)
{
    const MatmulCase cases[] = {
        {1, 51865, 64, 64, 64, false, false}, // one row: the vocabulary projection
        {1, 37, 19, 19, 19, true, true},
        {3, 64, 64, 64, 64, true, false}, // a few rows: a prefix
        {1500, 96, 64, 64, 64, true, true},
        {257, 131, 77, 80, 90, true, false}, // strided rows, odd sizes
        {17, 5, 3, 3, 3, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.m << "x" << c.n << "x" << c.k);
        const auto a = randomValues(std::size_t(c.m) * c.lda, 1);
        const auto b = randomValues(std::size_t(c.n) * c.ldb, 2);
        const auto bias = randomValues(c.n, 3);
        auto fast = randomValues(std::size_t(c.m) * c.n, 4);
        auto plain = fast;
        kernels::matmulTransposed(a.data(), c.m, c.k, c.lda, b.data(), c.n, c.ldb,
                                  c.bias ? bias.data() : nullptr, fast.data(), c.n, c.accumulate,
                                  pool());
        reference::matmulTransposed(a.data(), c.m, c.k, c.lda, b.data(), c.n, c.ldb,
                                    c.bias ? bias.data() : nullptr, plain.data(), c.n,
                                    c.accumulate);
        EXPECT_LT(normalisedError(fast.data(), plain.data(), fast.size()), tolerance);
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
                           pool());
        reference::layerNorm(x.data(), rows, cols, gamma.data(), beta.data(), 1e-5f, plain.data());
        EXPECT_LT(normalisedError(fast.data(), plain.data(), count), tolerance);

        fast = plain = randomValues(count, 8, 6.0f);
        kernels::gelu(fast.data(), count, pool());
        reference::gelu(plain.data(), count);
        EXPECT_LT(normalisedError(fast.data(), plain.data(), count), tolerance);

        fast = plain = randomValues(count, 9, 20.0f);
        kernels::softmaxRows(fast.data(), rows, cols, pool());
        reference::softmaxRows(plain.data(), rows, cols);
        EXPECT_LT(normalisedError(fast.data(), plain.data(), count), tolerance);
    }
}

TEST(Kernels, ConvolutionsMatchTheReference)
{
    struct Case
    {
        int tIn, cIn, cOut, stride;
    };
    for (const auto& c :
         {Case{3000, 80, 64, 1}, Case{3000, 64, 64, 2}, Case{9, 5, 7, 2}, Case{1, 3, 4, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.tIn << " " << c.cIn << "->" << c.cOut);
        const auto in = randomValues(std::size_t(c.tIn) * c.cIn, 10);
        const auto weight = randomValues(std::size_t(c.cOut) * c.cIn * 3, 11);
        const auto bias = randomValues(c.cOut, 12);
        const int tOut = (c.tIn - 1) / c.stride + 1;
        std::vector<float> fast(std::size_t(tOut) * c.cOut), plain(fast.size());
        kernels::conv1d(in.data(), c.tIn, c.cIn, weight.data(), bias.data(), c.cOut, c.stride,
                        fast.data(), pool());
        reference::conv1d(in.data(), c.tIn, c.cIn, weight.data(), bias.data(), c.cOut, c.stride,
                          plain.data());
        EXPECT_LT(normalisedError(fast.data(), plain.data(), fast.size()), tolerance);
    }
}

TEST(Kernels, AttentionMatchesTheReference)
{
    struct Case
    {
        int tq, tk, heads, headDim;
        bool causal;
        int offset;
    };
    const Case cases[] = {
        {1500, 1500, 4, 16, false, 0}, // the encoder's full attention
        {1, 1500, 2, 32, false, 0},    // one token's cross-attention
        {1, 40, 4, 16, true, 39},      // one token over the cache
        {5, 12, 3, 8, true, 7},        // a prefix after cached positions
        {70, 70, 2, 8, true, 0},       // several query blocks, causal
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.tq << "x" << c.tk << " causal " << c.causal);
        const int width = c.heads * c.headDim, ld = width + 3;
        const auto q = randomValues(std::size_t(c.tq) * ld, 13, 2.0f);
        const auto k = randomValues(std::size_t(c.tk) * ld, 14, 2.0f);
        const auto v = randomValues(std::size_t(c.tk) * ld, 15);
        std::vector<float> fast(std::size_t(c.tq) * width), plain(fast.size());
        kernels::attention(q.data(), ld, k.data(), v.data(), ld, c.tq, c.tk, c.heads, c.headDim,
                           c.causal, c.offset, fast.data(), pool());
        reference::attention(q.data(), ld, k.data(), v.data(), ld, c.tq, c.tk, c.heads, c.headDim,
                             c.causal, c.offset, plain.data());
        EXPECT_LT(normalisedError(fast.data(), plain.data(), fast.size()), tolerance);
    }
}

TEST(Kernels, FastExpIsAccurateOverItsRange)
{
    for (float x = -80.0f; x < 80.0f; x += 0.37f)
        EXPECT_NEAR(kernels::fastExp(x) / std::exp(double(x)), 1.0, 1e-6) << x;
    EXPECT_EQ(kernels::fastExp(-1e30f) < 1e-37f, true);
}

} // namespace
} // namespace quillon::whisper
