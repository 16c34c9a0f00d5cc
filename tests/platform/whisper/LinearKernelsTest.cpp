// Products with half-precision weights kept as stored, against the reference product of the same
// weights widened to 32 bits: the vector code and its scalar twin, one to many activation rows,
// ragged sizes, strided rows, and weights that start at an odd element.
#include "KernelTesting.h"
#include "TestModels.h"

#include "platform/whisper/LinearKernels.h"
#include "platform/whisper/ReferenceKernels.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstring>

namespace quillon::whisper {
namespace {

using kernels::Instructions;
using kernels::Product;
using testing::kernelPool;
using testing::kKernelTolerance;
using testing::normalisedError;
using testing::randomValues;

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

// Weights in a stored type, starting `offset` elements into their buffer, and the 32-bit values
// they widen to.
struct StoredWeights
{
    StoredWeights(const std::vector<float>& values, TensorType type, int offset)
        : type(type)
        , offset(offset)
    {
        halves.resize(values.size() + offset);
        floats.resize(values.size() + offset);
        for (std::size_t i = 0; i < values.size(); ++i) {
            halves[offset + i] = narrow(values[i], type);
            floats[offset + i] = values[i];
            widened.push_back(type == TensorType::F32   ? values[i]
                              : type == TensorType::F16 ? widenHalf(halves[offset + i])
                                                        : widenBFloat(halves[offset + i]));
        }
    }

    WeightMatrix matrix(int rows, int cols) const
    {
        const void* data = type == TensorType::F32
                               ? static_cast<const void*>(floats.data() + offset)
                               : static_cast<const void*>(halves.data() + offset);
        return {type, data, rows, cols};
    }

    TensorType type;
    int offset;
    std::vector<std::uint16_t> halves;
    std::vector<float> floats;
    std::vector<float> widened;
};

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
        {1, 51865, 64, 64, false, Product::replace, 0},    // the vocabulary projection
        {1, 37, 19, 19, true, Product::accumulate, 1},     // ragged: tails of every loop
        {3, 64, 72, 80, true, Product::replace, 3},        // a prompt's few rows, strided
        {8, 129, 33, 33, true, Product::accumulate, 0},    // the most rows of one pass
        {16, 65, 40, 40, false, Product::replace, 1},      // two passes
        {17, 70, 48, 50, true, Product::accumulate, 0},    // panels for the dense product
        {1500, 96, 64, 64, true, Product::replace, 1},     // the encoder's shape
        {40, 300, 256, 256, true, Product::accumulate, 0}, // widened by several threads
    };
    for (const TensorType type : {TensorType::F32, TensorType::F16, TensorType::BF16}) {
        for (const Instructions instructions : {Instructions::best, Instructions::scalar}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(::testing::Message()
                             << int(type) << " "
                             << (instructions == Instructions::best ? "best " : "scalar ") << c.m
                             << "x" << c.n << "x" << c.k);
                const auto a = randomValues(std::size_t(c.m) * c.lda, 1);
                const auto values = randomValues(std::size_t(c.n) * c.k, 2);
                StoredWeights stored(values, type, c.weightOffset);
                const std::vector<float>& widened = stored.widened;
                const WeightMatrix weights = stored.matrix(c.n, c.k);
                const auto bias = randomValues(c.n, 3);
                auto fast = randomValues(std::size_t(c.m) * c.n, 4);
                auto plain = fast;
                kernels::linear(
                    {a.data(), c.m, c.lda},
                    {&weights, c.bias ? bias.data() : nullptr, fast.data(), c.n, c.product},
                    kernelPool(), instructions);
                reference::matmulTransposed({.a = {a.data(), c.m, c.k, c.lda},
                                             .b = {widened.data(), c.n, c.k, c.k},
                                             .bias = c.bias ? bias.data() : nullptr,
                                             .c = plain.data(),
                                             .cStride = c.n,
                                             .product = c.product});
                EXPECT_LT(normalisedError(fast.data(), plain.data(), fast.size()),
                          kKernelTolerance);
            }
        }
    }
}

// Several products that share one input in one pass (query, key and value; the feed-forward
// layer with its GELU), each against its own reference product.
TEST(LinearKernels, SharedPassesMatchTheirOwnProducts)
{
    struct Case
    {
        int m, k;
        int rows[3];
        int outExtra; // padding of each output row
        int weightOffset;
    };
    const Case cases[] = {
        {1, 64, {64, 64, 64}, 0, 0},    // one token's query, key and value
        {5, 40, {33, 17, 50}, 3, 1},    // ragged targets, padded outputs
        {8, 24, {16, 1, 31}, 0, 1},     // a target of one row
        {30, 48, {70, 64, 20}, 2, 0},   // many rows: one product per target
        {300, 40, {200, 9, 130}, 5, 1}, // pieces that cut rows and columns
    };
    for (const TensorType type : {TensorType::F32, TensorType::F16, TensorType::BF16}) {
        for (const Instructions instructions : {Instructions::best, Instructions::scalar}) {
            for (const auto& c : cases) {
                SCOPED_TRACE(::testing::Message()
                             << int(type) << " m " << c.m << " k " << c.k
                             << (instructions == Instructions::best ? " best" : " scalar"));
                const auto a = randomValues(std::size_t(c.m) * c.k, 21);
                std::vector<StoredWeights> stored;
                std::vector<WeightMatrix> matrices;
                std::vector<std::vector<float>> biases, fast, plain;
                for (int t = 0; t < 3; ++t) {
                    stored.emplace_back(randomValues(std::size_t(c.rows[t]) * c.k, 22 + t), type,
                                        c.weightOffset);
                    biases.push_back(randomValues(c.rows[t], 25 + t));
                    fast.push_back(randomValues(std::size_t(c.m) * (c.rows[t] + c.outExtra), 28));
                }
                plain = fast;
                std::vector<kernels::LinearTarget> targets;
                for (int t = 0; t < 3; ++t) {
                    matrices.push_back(stored[t].matrix(c.rows[t], c.k));
                }
                const Product products[] = {Product::replace, Product::accumulate,
                                            Product::replace};
                const kernels::Activation activations[] = {kernels::Activation::none,
                                                           kernels::Activation::none,
                                                           kernels::Activation::gelu};
                for (int t = 0; t < 3; ++t)
                    targets.push_back({&matrices[t], t == 1 ? nullptr : biases[t].data(),
                                       fast[t].data(), c.rows[t] + c.outExtra, products[t],
                                       activations[t]});
                kernels::linear({a.data(), c.m, c.k}, targets, kernelPool(), instructions);
                for (int t = 0; t < 3; ++t) {
                    const int stride = c.rows[t] + c.outExtra;
                    reference::matmulTransposed(
                        {.a = {a.data(), c.m, c.k, c.k},
                         .b = {stored[t].widened.data(), c.rows[t], c.k, c.k},
                         .bias = t == 1 ? nullptr : biases[t].data(),
                         .c = plain[t].data(),
                         .cStride = stride,
                         .product = products[t]});
                    if (activations[t] == kernels::Activation::gelu)
                        for (int i = 0; i < c.m; ++i)
                            reference::gelu(plain[t].data() + std::size_t(i) * stride,
                                            std::size_t(c.rows[t]));
                    EXPECT_LT(normalisedError(fast[t].data(), plain[t].data(), fast[t].size()),
                              kKernelTolerance)
                        << "target " << t;
                }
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
