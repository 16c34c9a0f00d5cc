#pragma once
// AVX2 loads that widen stored weights to eight 32-bit floats, shared by the kernels that read
// half-precision data in place. Only for the kernels' own sources.

#include "platform/whisper/WeightMatrix.h"

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <type_traits>

namespace quillon::whisper::kernels {

inline bool processorHasHalfVectors()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                            __builtin_cpu_supports("f16c");
    return has;
}

inline constexpr std::size_t kCacheLineBytes = 64;

// How far ahead of a stream of weights, keys or values the kernels ask the memory for its lines:
// the processor's own prefetcher stops at every 4 KiB page, and a kernel that widens half
// precision has too many instructions per byte in flight to cover the memory's latency itself.
inline constexpr std::size_t kStreamPrefetchBytes = 1024;

// Asks for the line kStreamPrefetchBytes past `at`.
inline void prefetchAhead(const void* at)
{
    _mm_prefetch(static_cast<const char*>(at) + kStreamPrefetchBytes, _MM_HINT_T0);
}

// The element type that stores a tensor of this type.
template<TensorType type>
using Stored =
    std::conditional_t<type == TensorType::F32, float,
                       std::conditional_t<type == TensorType::Q8, std::int8_t, std::uint16_t>>;

template<TensorType type> inline float widenOne(Stored<type> value)
{
    if constexpr (type == TensorType::F32)
        return value;
    else if constexpr (type == TensorType::F16)
        return widenHalf(value);
    else
        return widenBFloat(value);
}

template<TensorType type>
[[gnu::target("avx2,fma,f16c")]] inline __m256 load8(const Stored<type>* from)
{
    if constexpr (type == TensorType::F32) {
        return _mm256_loadu_ps(from);
    } else {
        const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
        if constexpr (type == TensorType::F16)
            return _mm256_cvtph_ps(bits);
        else
            return _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_cvtepu16_epi32(bits), 16));
    }
}

[[gnu::target("avx2,fma,f16c")]] inline float horizontalSum(__m256 v)
{
    const __m128 sum4 = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    const __m128 sum2 = _mm_add_ps(sum4, _mm_movehl_ps(sum4, sum4));
    return _mm_cvtss_f32(_mm_add_ss(sum2, _mm_movehdup_ps(sum2)));
}

// Calls body.template operator()<type>() with the tensor type as a compile-time constant.
template<typename Body> decltype(auto) withType(TensorType type, Body&& body)
{
    switch (type) {
    case TensorType::F16:
        return body.template operator()<TensorType::F16>();
    case TensorType::BF16:
        return body.template operator()<TensorType::BF16>();
    case TensorType::F32:
    case TensorType::Q8: // has kernels of its own
        break;
    }
    return body.template operator()<TensorType::F32>();
}

} // namespace quillon::whisper::kernels
