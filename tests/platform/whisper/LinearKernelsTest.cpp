// Products with half-precision weights kept as stored, against the reference product of the same
// weights widened to 32 bits: the vector code and its scalar twin, one to many activation rows,
// ragged sizes, strided rows, and weights that start at an odd element.
#include "TestModels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/LinearKernels.h"
#include "platform/whisper/ReferenceKernels.h"
#include "platform/whisper/Sampler.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace quillon::whisper {
namespace {

using kernels::Instructions;
using kernels::Product;
using testing::normalisedError;

constexpr double tolerance = 1e-5;

ComputePool& pool()
{
    static ComputePool instance(4);
    return instance;
}

std::vector<float> randomValues(std::size_t count, std::uint64_t seed)
{
    Random random(seed);
    std::vector<float> values(count);
    for (float& value : values)
        value = float(random.uniform() * 2 - 1);
    return values;
}

// Rounds to the stored type by truncation (exact for the comparison: both sides widen the same
// bits).
std::uint16_t narrow(float value, TensorType type)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    if (type == TensorType::BF16)
        return std::uint16_t(bits >> 16);
    const std::uint32_t sign = (bits >> 16) & 0x8000;
    const int exponent = int((bits >> 23) & 0xFF) - 127 + 15;
    if (exponent <= 0)
        return std::uint16_t(sign);
    return std::uint16_t(sign | (std::uint32_t(exponent) << 10) | ((bits >> 13) & 0x3FF));
}

struct LinearCase
{
    int m, n, k, lda;
    bool bias;
    Product product;
    int weightOffset; // elements before the matrix, to start it unaligned
};

TEST(LinearKernels, HalfWeightsMatchTheWidenedReference)
{
    const LinearCase cases[] = {
        {1, 51865, 64, 64, false, Product::replace, 0}, // the vocabulary projection
        {1, 37, 19, 19, true, Product::accumulate, 1},  // ragged: tails of every loop
        {3, 64, 72, 80, true, Product::replace, 3},     // a prompt's few rows, strided
        {8, 129, 33, 33, true, Product::accumulate, 0}, // the most rows of one pass
        {16, 65, 40, 40, false, Product::replace, 1},   // two passes
        {17, 70, 48, 50, true, Product::accumulate, 0}, // panels for the dense product
        {1500, 96, 64, 64, true, Product::replace, 1},  // the encoder's shape
    };
    for (const TensorType type : {TensorType::F16, TensorType::BF16}) {
        for (const Instructions instructions : {Instructions::best, Instructions::scalar}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(::testing::Message()
                             << (type == TensorType::F16 ? "f16 " : "bf16 ")
                             << (instructions == Instructions::best ? "best " : "scalar ") << c.m
                             << "x" << c.n << "x" << c.k);
                const auto a = randomValues(std::size_t(c.m) * c.lda, 1);
                const auto values = randomValues(std::size_t(c.n) * c.k, 2);
                std::vector<std::uint16_t> stored(values.size() + c.weightOffset);
                std::vector<float> widened(values.size());
                for (std::size_t i = 0; i < values.size(); ++i) {
                    stored[c.weightOffset + i] = narrow(values[i], type);
                    widened[i] = type == TensorType::F16 ? widenHalf(stored[c.weightOffset + i])
                                                         : widenBFloat(stored[c.weightOffset + i]);
                }
                const WeightMatrix weights{type, stored.data() + c.weightOffset, c.n, c.k};
                const auto bias = randomValues(c.n, 3);
                auto fast = randomValues(std::size_t(c.m) * c.n, 4);
                auto plain = fast;
                kernels::linear(a.data(), c.m, c.lda, weights, c.bias ? bias.data() : nullptr,
                                fast.data(), c.n, c.product, pool(), instructions);
                reference::matmulTransposed(a.data(), c.m, c.k, c.lda, widened.data(), c.n, c.k,
                                            c.bias ? bias.data() : nullptr, plain.data(), c.n,
                                            c.product == Product::accumulate);
                EXPECT_LT(normalisedError(fast.data(), plain.data(), fast.size()), tolerance);
            }
        }
    }
}

TEST(LinearKernels, WidenedRowsAreTheStoredValues)
{
    const std::uint16_t half[] = {0x3C00, 0xC000, 0x0001, 0x7C00, 0x8000};
    const WeightMatrix f16{TensorType::F16, half, 1, 5};
    float row[5];
    f16.widenRow(0, row);
    EXPECT_EQ(row[0], 1.0f);
    EXPECT_EQ(row[1], -2.0f);
    EXPECT_EQ(row[2], 5.9604645e-8f); // the smallest subnormal
    EXPECT_TRUE(std::isinf(row[3]));
    EXPECT_TRUE(std::signbit(row[4]));
    const std::uint16_t brain[] = {0x3F80, 0xC040};
    const WeightMatrix bf16{TensorType::BF16, brain, 2, 1};
    bf16.widenRow(1, row);
    EXPECT_EQ(row[0], -3.0f);
}

} // namespace
} // namespace quillon::whisper
