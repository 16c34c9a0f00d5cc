#include "platform/whisper/AttentionKernels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/HalfVectors.h"
#include "platform/whisper/Sgemm.h"
#include "platform/whisper/WorkSplit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <vector>

namespace quillon::whisper::kernels {

namespace {

constexpr float kNegativeInfinity = -std::numeric_limits<float>::infinity();
// Query blocks of the matrix-product path: long blocks make better products, short sequences
// still get one task per head.
constexpr int kLongSequence = 1024;
constexpr int kLongBlockRows = 96;
constexpr int kMediumSequence = 64;
constexpr int kMediumBlockRows = 32;
// Shorter sequences take all their queries in one block.
static_assert(kMediumSequence <= kLongBlockRows && kMediumBlockRows <= kLongBlockRows);
// Scores kept room for per task from the first step: more than any decoding step's span (the
// encoder's 1500 positions at most), so that later steps allocate nothing.
constexpr std::size_t kScoresKept = 2048;

template<TensorType type>
const Stored<type>* headRow(const AttentionSource& source, int head, int position)
{
    return static_cast<const Stored<type>*>(source.data) + head * source.headStride +
           std::size_t(position) * source.rowStride;
}

int visibleKeys(const AttentionShape& shape, int query)
{
    return shape.causalOffset ? std::min(shape.keys, *shape.causalOffset + query + 1) : shape.keys;
}

// ---- one query of one head: scores, softmax, weighted values ----

template<TensorType type>
void scoresScalar(const float* q, const AttentionSource& keys, int head, int count, int headDim,
                  float scale, float* scores)
{
    for (int p = 0; p < count; ++p) {
        const Stored<type>* key = headRow<type>(keys, head, p);
        float dot = 0;
        for (int d = 0; d < headDim; ++d)
            dot += q[d] * widenOne<type>(key[d]);
        scores[p] = dot * scale;
    }
}

template<TensorType type>
void weightedSumScalar(const float* weights, const AttentionSource& values, int head, int count,
                       int headDim, float* out)
{
    std::fill(out, out + headDim, 0.0f);
    for (int p = 0; p < count; ++p) {
        const Stored<type>* value = headRow<type>(values, head, p);
        for (int d = 0; d < headDim; ++d)
            out[d] += weights[p] * widenOne<type>(value[d]);
    }
}

template<TensorType type>
[[gnu::target("avx2,fma,f16c")]] void scoresVector(const float* q, const AttentionSource& keys,
                                                   int head, int count, int headDim, float scale,
                                                   float* scores)
{
    const int vectorDims = headDim / 8 * 8;
    for (int p = 0; p < count; ++p) {
        const Stored<type>* key = headRow<type>(keys, head, p);
        __m256 even = _mm256_setzero_ps(), odd = _mm256_setzero_ps();
        int d = 0;
        for (; d + 16 <= vectorDims; d += 16) {
            even = _mm256_fmadd_ps(_mm256_loadu_ps(q + d), load8<type>(key + d), even);
            odd = _mm256_fmadd_ps(_mm256_loadu_ps(q + d + 8), load8<type>(key + d + 8), odd);
        }
        for (; d < vectorDims; d += 8)
            even = _mm256_fmadd_ps(_mm256_loadu_ps(q + d), load8<type>(key + d), even);
        float dot = horizontalSum(_mm256_add_ps(even, odd));
        for (; d < headDim; ++d)
            dot += q[d] * widenOne<type>(key[d]);
        scores[p] = dot * scale;
    }
}

template<TensorType type>
[[gnu::target("avx2,fma,f16c")]] void weightedSumVector(const float* weights,
                                                        const AttentionSource& values, int head,
                                                        int count, int headDim, float* out)
{
    // Four vectors of the output at a time stay in registers over all positions.
    constexpr int kBlock = 32;
    int d = 0;
    for (; d + kBlock <= headDim; d += kBlock) {
        __m256 sums[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(),
                          _mm256_setzero_ps()};
        for (int p = 0; p < count; ++p) {
            const Stored<type>* value = headRow<type>(values, head, p) + d;
            const __m256 weight = _mm256_set1_ps(weights[p]);
            for (int v = 0; v < 4; ++v)
                sums[v] = _mm256_fmadd_ps(weight, load8<type>(value + 8 * v), sums[v]);
        }
        for (int v = 0; v < 4; ++v)
            _mm256_storeu_ps(out + d + 8 * v, sums[v]);
    }
    for (; d + 8 <= headDim; d += 8) {
        __m256 sum = _mm256_setzero_ps();
        for (int p = 0; p < count; ++p)
            sum = _mm256_fmadd_ps(_mm256_set1_ps(weights[p]),
                                  load8<type>(headRow<type>(values, head, p) + d), sum);
        _mm256_storeu_ps(out + d, sum);
    }
    for (; d < headDim; ++d) {
        float sum = 0;
        for (int p = 0; p < count; ++p)
            sum += weights[p] * widenOne<type>(headRow<type>(values, head, p)[d]);
        out[d] = sum;
    }
}

// A few queries over many keys: each (head, query) is cut into spans of keys so that every
// thread has work; each span keeps its own softmax terms, merged afterwards.
constexpr int kSpanTasksPerThread = 4;
constexpr int kShortestSpan = 256;

// One span's terms: the largest score, the sum of e^(score − largest), then the headDim values
// weighted by those.
constexpr int kLargestTerm = 0, kSumTerm = 1, kWeightedTerms = 2;

int spansFor(const AttentionShape& shape)
{
    const int pairs = shape.heads * shape.queries;
    const int wanted = (kSpanTasksPerThread * kThreadsCutFor + pairs - 1) / pairs;
    return std::clamp(wanted, 1, std::max(1, shape.keys / kShortestSpan));
}

void attendFewQueries(const float* q, int ldq, const AttentionSource& keys,
                      const AttentionSource& values, const AttentionShape& shape, float* out,
                      ComputePool& pool, Instructions instructions)
{
    const int width = shape.heads * shape.headDim;
    const float scale = 1.0f / std::sqrt(float(shape.headDim));
    const bool vector = instructions != Instructions::scalar && processorHasHalfVectors();
    const int spans = spansFor(shape);
    const std::size_t termsSize = kWeightedTerms + std::size_t(shape.headDim);
    const std::size_t tasks = std::size_t(shape.heads) * shape.queries * spans;
    // The calling thread's buffers; the tasks on every thread use their own part of them.
    thread_local std::vector<float> callerTerms, callerScores;
    std::vector<float>& terms = callerTerms;
    if (terms.size() < tasks * termsSize)
        terms.resize(tasks * termsSize);
    const std::size_t scoresSize =
        std::max(kScoresKept, std::size_t((shape.keys + spans - 1) / spans + 1));
    std::vector<float>& allScores = callerScores;
    if (allScores.size() < tasks * scoresSize)
        allScores.resize(tasks * scoresSize);

    auto task = [&](std::size_t index) {
        const int span = int(index) % spans;
        const int pair = int(index) / spans;
        const int head = pair / shape.queries;
        const int query = pair % shape.queries;
        const int visible = visibleKeys(shape, query);
        const int first = int(long(visible) * span / spans);
        const int count = int(long(visible) * (span + 1) / spans) - first;
        float* own = terms.data() + index * termsSize;
        float& largest = own[kLargestTerm];
        float& sum = own[kSumTerm];
        float* weighted = own + kWeightedTerms;
        if (count <= 0) {
            largest = -std::numeric_limits<float>::infinity();
            sum = 0;
            std::fill(weighted, weighted + shape.headDim, 0.0f);
            return;
        }
        const float* qh = q + std::size_t(query) * ldq + head * shape.headDim;
        AttentionSource keySpan = keys, valueSpan = values;
        float* scores = allScores.data() + index * scoresSize;
        withType(keys.type, [&]<TensorType type>() {
            keySpan.data = headRow<type>(keys, 0, first);
            if (vector)
                scoresVector<type>(qh, keySpan, head, count, shape.headDim, scale, scores);
            else
                scoresScalar<type>(qh, keySpan, head, count, shape.headDim, scale, scores);
        });
        largest = largestOfRow(scores, count);
        sum = exponentiateRow(scores, count, largest);
        withType(values.type, [&]<TensorType type>() {
            valueSpan.data = headRow<type>(values, 0, first);
            if (vector)
                weightedSumVector<type>(scores, valueSpan, head, count, shape.headDim, weighted);
            else
                weightedSumScalar<type>(scores, valueSpan, head, count, shape.headDim, weighted);
        });
    };
    pool.parallelFor(tasks, task);

    // Merge the spans of each (head, query): rescale each to the overall largest score.
    for (int pair = 0; pair < shape.heads * shape.queries; ++pair) {
        const int head = pair / shape.queries;
        const int query = pair % shape.queries;
        const float* first = terms.data() + std::size_t(pair) * spans * termsSize;
        float highest = -std::numeric_limits<float>::infinity();
        for (int s = 0; s < spans; ++s)
            highest = std::max(highest, first[s * termsSize + kLargestTerm]);
        float* target = out + std::size_t(query) * width + head * shape.headDim;
        std::fill(target, target + shape.headDim, 0.0f);
        float total = 0;
        for (int s = 0; s < spans; ++s) {
            const float* own = first + s * termsSize;
            if (own[kSumTerm] == 0)
                continue;
            const float factor = std::exp(own[kLargestTerm] - highest);
            total += own[kSumTerm] * factor;
            for (int d = 0; d < shape.headDim; ++d)
                target[d] += own[kWeightedTerms + d] * factor;
        }
        const float inverse = 1.0f / total;
        for (int d = 0; d < shape.headDim; ++d)
            target[d] *= inverse;
    }
}

// ---- many queries: two matrix products per head and block ----

// The head's first `count` positions as dense 32-bit rows: in place when they already are.
const float* denseHead(const AttentionSource& source, int head, int count, int headDim,
                       std::size_t& rowStride, std::vector<float>& scratch)
{
    if (source.type == TensorType::F32) {
        rowStride = source.rowStride;
        return headRow<TensorType::F32>(source, head, 0);
    }
    scratch.resize(std::size_t(count) * headDim);
    for (int p = 0; p < count; ++p) {
        const auto* row = headRow<TensorType::F16>(source, head, p);
        for (int d = 0; d < headDim; ++d)
            scratch[std::size_t(p) * headDim + d] = widenHalf(row[d]);
    }
    rowStride = std::size_t(headDim);
    return scratch.data();
}

void attendManyQueries(const float* q, int ldq, const AttentionSource& keys,
                       const AttentionSource& values, const AttentionShape& shape, float* out,
                       ComputePool& pool)
{
    const int tq = shape.queries, headDim = shape.headDim;
    const int blockRows = tq >= kLongSequence     ? kLongBlockRows
                          : tq >= kMediumSequence ? kMediumBlockRows
                                                  : tq;
    const int blocks = (tq + blockRows - 1) / blockRows;
    const int width = shape.heads * headDim;
    const float scale = 1.0f / std::sqrt(float(headDim));
    auto task = [&](std::size_t index) {
        const int h = int(index) / blocks;
        const int r0 = (int(index) % blocks) * blockRows;
        const int rowsHere = std::min(blockRows, tq - r0);
        const int visible = visibleKeys(shape, r0 + rowsHere - 1);
        thread_local std::vector<float> scores, keyScratch, valueScratch;
        std::size_t keyStride = 0, valueStride = 0;
        const float* k = denseHead(keys, h, visible, headDim, keyStride, keyScratch);
        const float* v = denseHead(values, h, visible, headDim, valueStride, valueScratch);
        scores.resize(std::size_t(rowsHere) * visible);
        sgemm({rowsHere, visible, headDim, scale, q + std::size_t(r0) * ldq + h * headDim, ldq, k,
               int(keyStride), Operand::transposed, 0.0f, scores.data(), visible});
        // The softmax's division waits for the weighted values: headDim products per row
        // rather than a third pass over the row's scores.
        std::array<float, kLongBlockRows> inverseSums;
        for (int i = 0; i < rowsHere; ++i) {
            float* row = scores.data() + std::size_t(i) * visible;
            const int allowed = visibleKeys(shape, r0 + i);
            std::fill(row + allowed, row + visible, kNegativeInfinity);
            inverseSums[std::size_t(i)] =
                1.0f / exponentiateRow(row, visible, largestOfRow(row, visible));
        }
        float* target = out + std::size_t(r0) * width + h * headDim;
        sgemm({rowsHere, headDim, visible, 1.0f, scores.data(), visible, v, int(valueStride),
               Operand::asStored, 0.0f, target, width});
        for (int i = 0; i < rowsHere; ++i)
            for (int d = 0; d < headDim; ++d)
                target[std::size_t(i) * width + d] *= inverseSums[std::size_t(i)];
    };
    const std::size_t tasks = std::size_t(shape.heads) * blocks;
    if (partsFor(2.0 * tq * shape.keys * width, pool.threadCount()) == 1) {
        for (std::size_t i = 0; i < tasks; ++i)
            task(i);
    } else {
        pool.parallelFor(tasks, task);
    }
}

[[gnu::target("avx2,fma,f16c")]] std::size_t narrowVector(const float* in, std::size_t count,
                                                          std::uint16_t* out)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                         _mm256_cvtps_ph(_mm256_loadu_ps(in + i),
                                         _MM_FROUND_TO_NEAREST_INT | _MM_FROUND_NO_EXC));
    return i;
}

} // namespace

void attention(const float* q, int ldq, const AttentionSource& keys, const AttentionSource& values,
               const AttentionShape& shape, float* out, ComputePool& pool,
               Instructions instructions)
{
    if (shape.queries <= 0 || shape.heads <= 0)
        return;
    if (shape.queries <= kFewQueries)
        attendFewQueries(q, ldq, keys, values, shape, out, pool, instructions);
    else
        attendManyQueries(q, ldq, keys, values, shape, out, pool);
}

void narrowToHalf(const float* in, std::size_t count, std::uint16_t* out, Instructions instructions)
{
    std::size_t i = 0;
    if (instructions != Instructions::scalar && processorHasHalfVectors())
        i = narrowVector(in, count, out);
    for (; i < count; ++i)
        out[i] = narrowHalf(in[i]);
}

} // namespace quillon::whisper::kernels
