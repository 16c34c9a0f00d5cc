// GCC 12's AVX-512 intrinsics start from deliberately undefined registers, which its
// uninitialised-value warnings mistake for a fault in the caller.
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"

#include "platform/whisper/QuantisedKernels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/HalfVectors.h"
#include "platform/whisper/WorkSplit.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>

namespace quillon::whisper::kernels {

namespace {

constexpr float kLargestQ8 = 127.0f;
// Rows of a matrix quantised by one piece of parallel work, at least.
constexpr int kQuantiseRowGranule = 64;

int groupLength(int cols, int group)
{
    return std::min(kQ8Group, cols - group * kQ8Group);
}

// One group to Q8: the scale, and the values rounded to nearest in [−127, 127].
float quantiseGroup(const float* in, int count, std::int8_t* out)
{
    float largest = 0;
    for (int j = 0; j < count; ++j)
        largest = std::max(largest, std::fabs(in[j]));
    const float scale = largest / kLargestQ8;
    const float inverse = largest > 0 ? kLargestQ8 / largest : 0.0f;
    for (int j = 0; j < count; ++j)
        out[j] = std::int8_t(std::clamp(std::nearbyint(in[j] * inverse), -kLargestQ8, kLargestQ8));
    return scale;
}

bool processorHasVnni()
{
    static const bool has =
        __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
        __builtin_cpu_supports("avx512dq") && __builtin_cpu_supports("avx512vl") &&
        __builtin_cpu_supports("avx512vnni") && __builtin_cpu_supports("fma");
    return has;
}

// ---- scalar twin: exact integer sums per group ----

// Activation row i against the weight row, over groups [first, end).
float groupsScalar(const QuantisedRows& a, int i, const WeightMatrix& w, int row, int first,
                   int end)
{
    const int groups = w.groups();
    const std::int8_t* weights = w.bytesQ8() + std::size_t(row) * w.cols;
    const float* weightScales = w.scales + std::size_t(row) * groups;
    const std::int8_t* values = a.values.data() + std::size_t(i) * a.cols;
    const float* scales = a.scales.data() + std::size_t(i) * groups;
    float sum = 0;
    for (int g = first; g < end; ++g) {
        int dot = 0;
        for (int j = g * kQ8Group; j < g * kQ8Group + groupLength(w.cols, g); ++j)
            dot += int(values[j]) * int(weights[j]);
        sum += float(dot) * weightScales[g] * scales[g];
    }
    return sum;
}

void dotsScalar(const QuantisedRows& a, const WeightMatrix& w, int row, float* out)
{
    for (int i = 0; i < a.rows; ++i)
        out[i] = groupsScalar(a, i, w, row, 0, w.groups());
}

// The vector kernels take the whole groups; a shorter last group is added here.
void addShortGroup(const QuantisedRows& a, const WeightMatrix& w, int row, float* out)
{
    if (w.cols % kQ8Group == 0)
        return;
    for (int i = 0; i < a.rows; ++i)
        out[i] += groupsScalar(a, i, w, row, w.groups() - 1, w.groups());
}

// ---- AVX2: one group of 32 is one 256-bit register ----
// The unsigned-by-signed multiplies take |w| and a with w's sign.

template<int M>
[[gnu::target("avx2,fma")]] void dotsAvx2(const QuantisedRows& a, const WeightMatrix& w, int row,
                                          float* out)
{
    const int groups = w.groups();
    const std::int8_t* weights = w.bytesQ8() + std::size_t(row) * w.cols;
    const float* weightScales = w.scales + std::size_t(row) * groups;
    const __m256i ones = _mm256_set1_epi16(1);
    __m256 sums[M];
    for (int i = 0; i < M; ++i)
        sums[i] = _mm256_setzero_ps();
    for (int g = 0; g < w.cols / kQ8Group; ++g) {
        const __m256i wv =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + g * kQ8Group));
        const __m256i magnitude = _mm256_sign_epi8(wv, wv);
        for (int i = 0; i < M; ++i) {
            const std::int8_t* values = a.values.data() + std::size_t(i) * a.cols + g * kQ8Group;
            const __m256i av = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
            // Pairs of products stay within 16 bits: 2 · 127 · 127 < 32768.
            const __m256i pairs = _mm256_maddubs_epi16(magnitude, _mm256_sign_epi8(av, wv));
            const __m256i dot = _mm256_madd_epi16(pairs, ones);
            const float scale = weightScales[g] * a.scales[std::size_t(i) * groups + g];
            sums[i] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(dot), _mm256_set1_ps(scale), sums[i]);
        }
    }
    for (int i = 0; i < M; ++i)
        out[i] = horizontalSum(sums[i]);
}

// ---- AVX-512 VNNI: two groups per 512-bit register, one instruction per 64 products ----

template<int M>
[[gnu::target("avx512f,avx512bw,avx512dq,avx512vl,avx512vnni,fma")]] void
dotsVnni(const QuantisedRows& a, const WeightMatrix& w, int row, float* out)
{
    const int groups = w.groups();
    const std::int8_t* weights = w.bytesQ8() + std::size_t(row) * w.cols;
    const float* weightScales = w.scales + std::size_t(row) * groups;
    const __m512i zero = _mm512_setzero_si512();
    __m512 sums[M];
    for (int i = 0; i < M; ++i)
        sums[i] = _mm512_setzero_ps();
    const int wholeGroups = w.cols / kQ8Group;
    int g = 0;
    for (; g + 2 <= wholeGroups; g += 2) {
        const __m512i wv = _mm512_loadu_si512(weights + g * kQ8Group);
        const __m512i magnitude = _mm512_abs_epi8(wv);
        const __mmask64 negative = _mm512_movepi8_mask(wv);
        for (int i = 0; i < M; ++i) {
            const std::int8_t* values = a.values.data() + std::size_t(i) * a.cols + g * kQ8Group;
            const __m512i av = _mm512_loadu_si512(values);
            const __m512i signedA = _mm512_mask_sub_epi8(av, negative, zero, av);
            const __m512i dot = _mm512_dpbusd_epi32(zero, magnitude, signedA);
            const float* activationScales = a.scales.data() + std::size_t(i) * groups + g;
            // Lanes 0-7 hold the first group's sums, lanes 8-15 the second's.
            const __m512 scale =
                _mm512_insertf32x8(_mm512_set1_ps(weightScales[g] * activationScales[0]),
                                   _mm256_set1_ps(weightScales[g + 1] * activationScales[1]), 1);
            sums[i] = _mm512_fmadd_ps(_mm512_cvtepi32_ps(dot), scale, sums[i]);
        }
    }
    for (int i = 0; i < M; ++i)
        out[i] = _mm512_reduce_add_ps(sums[i]);
    if (g < wholeGroups) {
        // An odd last whole group, in 256 bits.
        const __m256i wv =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(weights + g * kQ8Group));
        const __m256i magnitude = _mm256_abs_epi8(wv);
        const __mmask32 negative = _mm256_movepi8_mask(wv);
        for (int i = 0; i < M; ++i) {
            const std::int8_t* values = a.values.data() + std::size_t(i) * a.cols + g * kQ8Group;
            const __m256i av = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(values));
            const __m256i signedA = _mm256_mask_sub_epi8(av, negative, _mm256_setzero_si256(), av);
            const __m256i dot = _mm256_dpbusd_epi32(_mm256_setzero_si256(), magnitude, signedA);
            const float scale = weightScales[g] * a.scales[std::size_t(i) * groups + g];
            const __m256 scaled = _mm256_mul_ps(_mm256_cvtepi32_ps(dot), _mm256_set1_ps(scale));
            __m128 four =
                _mm_add_ps(_mm256_castps256_ps128(scaled), _mm256_extractf128_ps(scaled, 1));
            four = _mm_add_ps(four, _mm_movehl_ps(four, four));
            out[i] += _mm_cvtss_f32(_mm_add_ss(four, _mm_movehdup_ps(four)));
        }
    }
}

template<int... M>
void dotsVectorFor(bool vnni, const QuantisedRows& a, const WeightMatrix& w, int row, float* out,
                   std::integer_sequence<int, M...>)
{
    ((a.rows == M + 1
          ? (vnni ? dotsVnni<M + 1>(a, w, row, out) : dotsAvx2<M + 1>(a, w, row, out), true)
          : false) ||
     ...);
    addShortGroup(a, w, row, out);
}

// As many activation rows as the linear kernels give one pass.
constexpr int kMaxRows = 8;

} // namespace

QuantisedMatrix quantise(const WeightMatrix& w, ComputePool& pool)
{
    QuantisedMatrix q;
    q.rows = w.rows;
    q.cols = w.cols;
    q.values.resize(std::size_t(w.rows) * w.cols);
    q.scales.resize(std::size_t(w.rows) * w.groups());
    const int parts = partsFor(double(w.rows) * w.cols, pool.threadCount());
    const Split split{w.rows, parts, kQuantiseRowGranule};
    pool.parallelFor(parts, [&](std::size_t part) {
        std::vector<float> row(std::size_t(w.cols));
        for (int r = split.begin(int(part)); r < split.end(int(part)); ++r) {
            w.widenRow(r, row.data());
            for (int g = 0; g < w.groups(); ++g)
                q.scales[std::size_t(r) * w.groups() + g] =
                    quantiseGroup(row.data() + g * kQ8Group, groupLength(w.cols, g),
                                  q.values.data() + std::size_t(r) * w.cols + g * kQ8Group);
        }
    });
    return q;
}

void quantiseRows(const float* a, int m, int lda, int k, QuantisedRows& out)
{
    const int groups = (k + kQ8Group - 1) / kQ8Group;
    out.rows = m;
    out.cols = k;
    if (out.values.size() < std::size_t(m) * k)
        out.values.resize(std::size_t(m) * k);
    if (out.scales.size() < std::size_t(m) * groups)
        out.scales.resize(std::size_t(m) * groups);
    for (int i = 0; i < m; ++i)
        for (int g = 0; g < groups; ++g)
            out.scales[std::size_t(i) * groups + g] =
                quantiseGroup(a + std::size_t(i) * lda + g * kQ8Group, groupLength(k, g),
                              out.values.data() + std::size_t(i) * k + g * kQ8Group);
}

void quantisedDots(const QuantisedRows& a, const WeightMatrix& w, int row, float* out,
                   Instructions instructions)
{
    if (instructions == Instructions::scalar || !processorHasHalfVectors() || a.rows > kMaxRows)
        return dotsScalar(a, w, row, out);
    const bool vnni = instructions == Instructions::best && processorHasVnni();
    dotsVectorFor(vnni, a, w, row, out, std::make_integer_sequence<int, kMaxRows>());
}

void dequantiseRows(const WeightMatrix& w, int first, int count, float* out)
{
    for (int r = 0; r < count; ++r)
        w.widenRow(first + r, out + std::size_t(r) * w.cols);
}

} // namespace quillon::whisper::kernels
