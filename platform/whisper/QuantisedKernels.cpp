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

// The largest scale a half can hold: weights beyond 127 times it would clip.
constexpr float kLargestHalf = 65504.0f;

// One group to Q8: its scale as a half, and the values divided by what that half holds,
// rounded to nearest in [−127, 127].
std::uint16_t quantiseGroup(const float* in, int count, std::int8_t* out)
{
    float largest = 0;
    for (int j = 0; j < count; ++j)
        largest = std::max(largest, std::fabs(in[j]));
    const std::uint16_t scale = narrowHalf(std::min(largest / kLargestQ8, kLargestHalf));
    const float held = widenHalf(scale);
    const float inverse = held > 0 ? 1.0f / held : 0.0f;
    for (int j = 0; j < count; ++j)
        out[j] = std::int8_t(std::clamp(std::nearbyint(in[j] * inverse), -kLargestQ8, kLargestQ8));
    return scale;
}

// The activations' largest magnitude: 15 bits, so that two pairs of a vector kernel's 16-bit
// products, each weight shifted into the high byte of its 16 bits, still sum inside 32 bits.
constexpr float kLargestRounded = 16383.0f;
// That shift, taken back out of each row's scale.
constexpr float kWeightShift = 256.0f;

// Where a group's value j is kept: the second and third eight swapped, the order in which the
// vector kernel's in-lane unpacking of 32 weight bytes lays them out.
constexpr int keptAt(int j)
{
    return j < 8 || j >= 24 ? j : j < 16 ? j + 8 : j - 8;
}

// ---- rounding the activations: a value that is not finite has no place on the scale and
// rounds to zero rather than to an undefined integer ----

float finiteMagnitude(float value)
{
    return std::isfinite(value) ? std::fabs(value) : 0.0f;
}

std::int16_t roundedOne(float value, float inverse)
{
    return std::isfinite(value) ? std::int16_t(std::clamp(std::nearbyint(value * inverse),
                                                          -kLargestRounded, kLargestRounded))
                                : std::int16_t(0);
}

// Values j ≥ `from` of a row, the short last group, kept in order.
void roundTail(const float* in, int from, int count, float inverse, std::int16_t* out)
{
    for (int j = from; j < count; ++j)
        out[j] = roundedOne(in[j], inverse);
}

float largestScalar(const float* in, int count)
{
    float largest = 0;
    for (int j = 0; j < count; ++j)
        largest = std::max(largest, finiteMagnitude(in[j]));
    return largest;
}

void roundGroupsScalar(const float* in, int whole, float inverse, std::int16_t* out)
{
    for (int j = 0; j < whole * kQ8Group; ++j)
        out[j - j % kQ8Group + keptAt(j % kQ8Group)] = roundedOne(in[j], inverse);
}

// Eight values' magnitudes, those that are not finite as zero.
[[gnu::target("avx2,fma")]] inline __m256 finiteMagnitudes(__m256 values)
{
    const __m256 magnitudes = _mm256_andnot_ps(_mm256_set1_ps(-0.0f), values);
    return _mm256_and_ps(magnitudes,
                         _mm256_cmp_ps(magnitudes, _mm256_set1_ps(INFINITY), _CMP_LT_OQ));
}

[[gnu::target("avx2,fma")]] float largestAvx2(const float* in, int count)
{
    __m256 largest = _mm256_setzero_ps();
    int j = 0;
    for (; j + 8 <= count; j += 8)
        largest = _mm256_max_ps(largest, finiteMagnitudes(_mm256_loadu_ps(in + j)));
    alignas(32) float lanes[8];
    _mm256_store_ps(lanes, largest);
    return std::max(*std::max_element(lanes, lanes + 8), largestScalar(in + j, count - j));
}

// Eight values times `inverse` to 32-bit integers, rounded to nearest even as the scalar twin
// does; those not finite as zero.
[[gnu::target("avx2,fma")]] inline __m256i roundedEight(const float* in, __m256 inverse)
{
    const __m256 values = _mm256_loadu_ps(in);
    const __m256 finite = _mm256_cmp_ps(_mm256_andnot_ps(_mm256_set1_ps(-0.0f), values),
                                        _mm256_set1_ps(INFINITY), _CMP_LT_OQ);
    return _mm256_cvtps_epi32(_mm256_and_ps(_mm256_mul_ps(values, inverse), finite));
}

// Sixteen values j … j + 7 and j + 16 … j + 23 of a group, the first half of its kept order.
[[gnu::target("avx2,fma")]] inline __m256i keptHalf(const float* first, const float* second,
                                                    __m256 inverse)
{
    // packs interleaves 64-bit quarters of its two operands; the permute puts them in order.
    const __m256i packed =
        _mm256_packs_epi32(roundedEight(first, inverse), roundedEight(second, inverse));
    return _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0));
}

[[gnu::target("avx2,fma")]] void roundGroupsAvx2(const float* in, int whole, float inverse,
                                                 std::int16_t* out)
{
    const __m256 factor = _mm256_set1_ps(inverse);
    for (int g = 0; g < whole; ++g) {
        const float* group = in + g * kQ8Group;
        auto* kept = reinterpret_cast<__m256i*>(out + g * kQ8Group);
        _mm256_storeu_si256(kept, keptHalf(group, group + 16, factor));
        _mm256_storeu_si256(kept + 1, keptHalf(group + 8, group + 24, factor));
    }
}

// One activation row to 15 bits, whole groups in kept order; returns the row's scale.
float roundRow(const float* in, int count, std::int16_t* out, Instructions instructions)
{
    const bool vector = instructions != Instructions::scalar && processorHasHalfVectors();
    const float largest = vector ? largestAvx2(in, count) : largestScalar(in, count);
    const float inverse = largest > 0 ? kLargestRounded / largest : 0.0f;
    const int whole = count / kQ8Group;
    if (vector)
        roundGroupsAvx2(in, whole, inverse, out);
    else
        roundGroupsScalar(in, whole, inverse, out);
    roundTail(in, whole * kQ8Group, count, inverse, out);
    return largest / kLargestRounded / kWeightShift;
}

const std::int16_t* rowOf(const RoundedActivations& a, int i)
{
    return a.values.data() + std::size_t(i) * a.cols;
}

// ---- scalar twin ----

// One rounded activation row against the weight row over groups [first, end), in units of the
// row's scale: each group's sum exact in integers (64 bits: the vector kernel's lanes hold four
// products each, a whole group would not fit in 32), then scaled by the group's.
float groupsScalar(const RoundedActivations& a, int i, const WeightMatrix& w, int row, int first,
                   int end)
{
    const std::int16_t* values = rowOf(a, i);
    const std::int8_t* weights = w.bytesQ8() + std::size_t(row) * w.cols;
    const std::uint16_t* scales = w.scales + std::size_t(row) * w.groups();
    const int whole = w.cols / kQ8Group;
    float sum = 0;
    for (int g = first; g < end; ++g) {
        std::int64_t group = 0;
        for (int j = 0; j < groupLength(w.cols, g); ++j) {
            const int at = g * kQ8Group + (g < whole ? keptAt(j) : j);
            group += std::int64_t(values[at]) * (weights[g * kQ8Group + j] * int(kWeightShift));
        }
        sum += float(group) * widenHalf(scales[g]);
    }
    return sum;
}

void rowsScalar(const RoundedActivations& a, const WeightMatrix& w, int first, int count,
                float* out)
{
    for (int r = 0; r < count; ++r)
        for (int i = 0; i < a.rows; ++i)
            out[std::size_t(r) * a.rows + i] =
                groupsScalar(a, i, w, first + r, 0, w.groups()) * a.scales[i];
}

// ---- AVX2: 32 weight bytes unpacked in lane into the high bytes of two vectors of 16-bit
// integers; vpmaddwd multiplies them with the activations and sums pairs, exactly, and each
// group's eight partial sums are scaled once. One weight row at a time: a thread that streams
// several rows at once reads memory markedly slower ----

[[gnu::target("avx2,fma,f16c")]] inline __m256i load256(const void* from)
{
    return _mm256_loadu_si256(static_cast<const __m256i*>(from));
}

template<int M>
[[gnu::target("avx2,fma,f16c")]] void rowAvx2(const RoundedActivations& a, const WeightMatrix& w,
                                              int row, float* out)
{
    const std::int8_t* weights = w.bytesQ8() + std::size_t(row) * w.cols;
    const std::uint16_t* scales = w.scales + std::size_t(row) * w.groups();
    const int whole = w.cols / kQ8Group;
    const __m256i zero = _mm256_setzero_si256();
    __m256 sums[M];
    for (int i = 0; i < M; ++i)
        sums[i] = _mm256_setzero_ps();
    constexpr int kGroupsPerLine = int(kCacheLineBytes) / kQ8Group;
    for (int g = 0; g < whole; ++g) {
        if (g % kGroupsPerLine == 0)
            prefetchAhead(weights + g * kQ8Group);
        const __m256i bytes = load256(weights + g * kQ8Group);
        const __m256i low = _mm256_unpacklo_epi8(zero, bytes);
        const __m256i high = _mm256_unpackhi_epi8(zero, bytes);
        const __m256 scale = _mm256_set1_ps(_cvtsh_ss(scales[g]));
        for (int i = 0; i < M; ++i) {
            const std::int16_t* values = rowOf(a, i) + g * kQ8Group;
            const __m256i pairs = _mm256_add_epi32(_mm256_madd_epi16(low, load256(values)),
                                                   _mm256_madd_epi16(high, load256(values + 16)));
            sums[i] = _mm256_fmadd_ps(_mm256_cvtepi32_ps(pairs), scale, sums[i]);
        }
    }
    for (int i = 0; i < M; ++i) {
        const float shortGroup =
            whole < w.groups() ? groupsScalar(a, i, w, row, whole, w.groups()) : 0.0f;
        out[i] = (horizontalSum(sums[i]) + shortGroup) * a.scales[i];
    }
}

template<int M>
void rowsVector(const RoundedActivations& a, const WeightMatrix& w, int first, int count,
                float* out)
{
    for (int r = 0; r < count; ++r)
        rowAvx2<M>(a, w, first + r, out + std::size_t(r) * M);
}

template<int... M>
void rowsVectorFor(const RoundedActivations& a, const WeightMatrix& w, int first, int count,
                   float* out, std::integer_sequence<int, M...>)
{
    ((a.rows == M + 1 ? (rowsVector<M + 1>(a, w, first, count, out), true) : false) || ...);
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
            quantiseRow(row.data(), w.cols, q.values.data() + std::size_t(r) * w.cols,
                        q.scales.data() + std::size_t(r) * w.groups());
        }
    });
    return q;
}

void quantiseRow(const float* in, int count, std::int8_t* out, std::uint16_t* scales)
{
    for (int g = 0; g * kQ8Group < count; ++g)
        scales[g] = quantiseGroup(in + g * kQ8Group, groupLength(count, g), out + g * kQ8Group);
}

void RoundedActivations::round(const float* a, int m, int lda, int columns,
                               Instructions instructions)
{
    rows = m;
    cols = columns;
    values.resize(std::size_t(m) * columns);
    scales.resize(std::size_t(m));
    for (int i = 0; i < m; ++i)
        scales[i] = roundRow(a + std::size_t(i) * lda, columns,
                             values.data() + std::size_t(i) * columns, instructions);
}

void quantisedRows(const RoundedActivations& a, const WeightMatrix& w, int first, int count,
                   float* out, Instructions instructions)
{
    if (instructions == Instructions::scalar || !processorHasHalfVectors() || a.rows > kMaxRows)
        return rowsScalar(a, w, first, count, out);
    rowsVectorFor(a, w, first, count, out, std::make_integer_sequence<int, kMaxRows>());
}

void dequantiseRows(const WeightMatrix& w, int first, int count, float* out)
{
    for (int r = 0; r < count; ++r)
        w.widenRow(first + r, out + std::size_t(r) * w.cols);
}

} // namespace quillon::whisper::kernels
