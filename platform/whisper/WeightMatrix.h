#pragma once
// A weight matrix as the model file stores it: 32-bit floats, or half precision (IEEE f16 or
// bfloat16) kept as stored and widened inside the kernels that read it, so a decoding step reads
// each weight's two bytes once and a loaded model takes about its file's size in memory.

#include <bit>
#include <cmath>
#include <cstddef>
#include <cstdint>

namespace quillon::whisper {

// Q8: 8-bit integers in groups of kQ8Group along a row (the last one shorter when the row is),
// each group with a half-precision scale (the largest magnitude of the group over 127). Only
// the engine makes it, from a stored type.
enum class TensorType { F32, F16, BF16, Q8 };

inline constexpr int kQ8Group = 32;

// Bytes of one element; a Q8 row adds its groups' scales.
inline std::size_t elementBytes(TensorType type)
{
    switch (type) {
    case TensorType::F32:
        return 4;
    case TensorType::Q8:
        return 1;
    default:
        return 2;
    }
}

inline float widenBFloat(std::uint16_t bits)
{
    return std::bit_cast<float>(std::uint32_t(bits) << 16);
}

inline float widenHalf(std::uint16_t half)
{
    const std::uint32_t sign = std::uint32_t(half & 0x8000) << 16;
    std::uint32_t exponent = (half >> 10) & 0x1F;
    std::uint32_t mantissa = half & 0x3FF;
    std::uint32_t bits;
    if (exponent == 0x1F) {
        bits = sign | 0x7F800000 | (mantissa << 13);
    } else if (exponent != 0) {
        bits = sign | ((exponent + 112) << 23) | (mantissa << 13);
    } else if (mantissa == 0) {
        bits = sign;
    } else {
        // Subnormal: shift the mantissa up until its leading one is the implicit bit.
        exponent = 113;
        while ((mantissa & 0x400) == 0) {
            mantissa <<= 1;
            --exponent;
        }
        bits = sign | (exponent << 23) | ((mantissa & 0x3FF) << 13);
    }
    return std::bit_cast<float>(bits);
}

// To the nearest f16, ties to even; beyond the f16 range to infinity.
inline std::uint16_t narrowHalf(float value)
{
    const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
    const auto sign = std::uint16_t((bits >> 16) & 0x8000);
    const std::uint32_t magnitude = bits & 0x7FFFFFFF;
    constexpr std::uint32_t kInfinity = 0x7F800000;
    constexpr std::uint32_t kFirstRoundingToInfinity = 0x477FF000; // 65520
    constexpr std::uint32_t kSmallestNormalHalf = 0x38800000;      // 2^-14
    if (magnitude > kInfinity)
        return sign | 0x7E00; // a quiet NaN
    if (magnitude >= kFirstRoundingToInfinity)
        return sign | 0x7C00;
    if (magnitude < kSmallestNormalHalf) {
        // Subnormal halves count units of 2^-24; the scaling is exact, the rounding to even.
        const float units = std::bit_cast<float>(magnitude) * 16777216.0f;
        return sign | std::uint16_t(std::nearbyint(units));
    }
    // Round the 13 bits that go at bit 13, to even, and move the exponent's bias from 127 to 15.
    const std::uint32_t rounded = magnitude + 0xFFF + ((magnitude >> 13) & 1);
    return sign | std::uint16_t((rounded - (std::uint32_t(112) << 23)) >> 13);
}

// One output per row: [rows × cols], rows packed (row stride = cols).
struct WeightMatrix
{
    TensorType type = TensorType::F32;
    const void* data = nullptr;
    int rows = 0;
    int cols = 0;
    const std::uint16_t* scales = nullptr; // Q8: halves, [rows × groups()]

    const float* floats() const { return static_cast<const float*>(data); }
    const std::uint16_t* halves() const { return static_cast<const std::uint16_t*>(data); }
    const std::int8_t* bytesQ8() const { return static_cast<const std::int8_t*>(data); }
    int groups() const { return (cols + kQ8Group - 1) / kQ8Group; }
    std::size_t bytes() const
    {
        const std::size_t scaleBytes =
            type == TensorType::Q8 ? std::size_t(rows) * groups() * sizeof(std::uint16_t) : 0;
        return std::size_t(rows) * cols * elementBytes(type) + scaleBytes;
    }

    // Row r as 32-bit floats.
    void widenRow(int r, float* out) const
    {
        const std::size_t start = std::size_t(r) * cols;
        for (int i = 0; i < cols; ++i) {
            switch (type) {
            case TensorType::F32:
                out[i] = floats()[start + i];
                break;
            case TensorType::F16:
                out[i] = widenHalf(halves()[start + i]);
                break;
            case TensorType::BF16:
                out[i] = widenBFloat(halves()[start + i]);
                break;
            case TensorType::Q8:
                out[i] = float(bytesQ8()[start + i]) *
                         widenHalf(scales[std::size_t(r) * groups() + i / kQ8Group]);
                break;
            }
        }
    }
};

} // namespace quillon::whisper
