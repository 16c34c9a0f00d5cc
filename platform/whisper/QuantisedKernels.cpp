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

// ---- scalar twin ----

// One activation row against the weight row, over groups [first, end).
float groupsScalar(const float* a, const WeightMatrix& w, int row, int first, int end)
{
    const std::int8_t* weights = w.bytesQ8() + std::size_t(row) * w.cols;
    const float* scales = w.scales + std::size_t(row) * w.groups();
    float sum = 0;
    for (int g = first; g < end; ++g) {
        float group = 0;
        for (int j = g * kQ8Group; j < g * kQ8Group + groupLength(w.cols, g); ++j)
            group += a[j] * float(weights[j]);
        sum += group * scales[g];
    }
    return sum;
}

void dotsScalar(const float* a, int m, int lda, const WeightMatrix& w, int row, float* out)
{
    for (int i = 0; i < m; ++i)
        out[i] = groupsScalar(a + std::size_t(i) * lda, w, row, 0, w.groups());
}

// The vector kernel takes the whole groups; a shorter last group is added here.
void addShortGroup(const float* a, int m, int lda, const WeightMatrix& w, int row, float* out)
{
    if (w.cols % kQ8Group == 0)
        return;
    for (int i = 0; i < m; ++i)
        out[i] += groupsScalar(a + std::size_t(i) * lda, w, row, w.groups() - 1, w.groups());
}

// ---- AVX2: a group of 32 weights widened to four vectors of floats once for all M activation
// rows; each row's sum over the group is scaled once ----

[[gnu::target("avx2,fma")]] inline __m256 widenEight(__m128i eightBytes)
{
    return _mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(eightBytes));
}

template<int M>
[[gnu::target("avx2,fma")]] void dotsAvx2(const float* a, int lda, const WeightMatrix& w, int row,
                                          float* out)
{
    const std::int8_t* weights = w.bytesQ8() + std::size_t(row) * w.cols;
    const float* scales = w.scales + std::size_t(row) * w.groups();
    __m256 sums[M];
    for (int i = 0; i < M; ++i)
        sums[i] = _mm256_setzero_ps();
    for (int g = 0; g < w.cols / kQ8Group; ++g) {
        const std::int8_t* group = weights + g * kQ8Group;
        const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group));
        const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(group + 16));
        const __m256 widened[4] = {widenEight(low), widenEight(_mm_unpackhi_epi64(low, low)),
                                   widenEight(high), widenEight(_mm_unpackhi_epi64(high, high))};
        const __m256 scale = _mm256_set1_ps(scales[g]);
        for (int i = 0; i < M; ++i) {
            const float* values = a + std::size_t(i) * lda + g * kQ8Group;
            // Each group's sum is a chain of its own, so one row's groups overlap.
            __m256 group = _mm256_mul_ps(_mm256_loadu_ps(values), widened[0]);
            for (int v = 1; v < 4; ++v)
                group = _mm256_fmadd_ps(_mm256_loadu_ps(values + 8 * v), widened[v], group);
            sums[i] = _mm256_fmadd_ps(group, scale, sums[i]);
        }
    }
    for (int i = 0; i < M; ++i)
        out[i] = horizontalSum(sums[i]);
}

template<int... M>
void dotsVectorFor(const float* a, int m, int lda, const WeightMatrix& w, int row, float* out,
                   std::integer_sequence<int, M...>)
{
    ((m == M + 1 ? (dotsAvx2<M + 1>(a, lda, w, row, out), true) : false) || ...);
    addShortGroup(a, m, lda, w, row, out);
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

void quantisedDots(const float* a, int m, int lda, const WeightMatrix& w, int row, float* out,
                   Instructions instructions)
{
    if (instructions == Instructions::scalar || !processorHasHalfVectors() || m > kMaxRows)
        return dotsScalar(a, m, lda, w, row, out);
    dotsVectorFor(a, m, lda, w, row, out, std::make_integer_sequence<int, kMaxRows>());
}

void dequantiseRows(const WeightMatrix& w, int first, int count, float* out)
{
    for (int r = 0; r < count; ++r)
        w.widenRow(first + r, out + std::size_t(r) * w.cols);
}

} // namespace quillon::whisper::kernels
