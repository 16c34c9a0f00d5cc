/*
 * Computes scaled dot-product attention over keys and values stored in several number types, by
 * one of two routes. With few queries, each head and query is cut into spans of keys, whose
 * partial softmax results are worked out in parallel and then merged. With many, each head's
 * queries go in blocks through two matrix products, one for scores and one for weighted values.
 * Both routes put off the softmax's division until the weighted sums exist, and each task writes
 * to a region of its own, so the tasks need no locks.
 */
#include "platform/whisper/AttentionKernels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/HalfVectors.h"
#include "platform/whisper/Sgemm.h"
#include "platform/whisper/WorkSplit.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <utility>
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

// The strides count stored elements, not bytes, because the cast comes before the additions. With
// a headStride of 1000 and a rowStride of 64, head 2 at position 3 starts at element 2192.
template<TensorType type>
const Stored<type>* headRow(const AttentionSource& source, int head, int position)
{
    return static_cast<const Stored<type>*>(source.data) + head * source.headStride +
           std::size_t(position) * source.rowStride;
}

// Meant for Q8 sources: one half-precision scale serves kQ8Group values, and the scales have
// strides of their own.
const std::uint16_t* headScales(const AttentionSource& source, int head, int position)
{
    return source.scales + head * source.scaleHeadStride +
           std::size_t(position) * source.scaleRowStride;
}

// The source from position `first` on.
template<TensorType type> AttentionSource fromPosition(const AttentionSource& source, int first)
{
    // Moving head 0's pointer moves all heads, since headRow adds the head's stride afterwards.
    // The scales have to move along with the values, or position 0 of the shifted source would be
    // scaled by another row's factors.
    AttentionSource shifted = source;
    shifted.data = headRow<type>(source, 0, first);
    if constexpr (type == TensorType::Q8)
        shifted.scales = headScales(source, 0, first);
    return shifted;
}

// Element d of a head's position as a float.
template<TensorType type>
float elementOf(const AttentionSource& source, int head, int position, int d)
{
    const Stored<type> stored = headRow<type>(source, head, position)[d];
    // With groups of 32, element 40 takes the row's scale 1.
    if constexpr (type == TensorType::Q8)
        return float(stored) * widenHalf(headScales(source, head, position)[d / kQ8Group]);
    else
        return widenOne<type>(stored);
}

// withType, and Q8 too: attention reads its groups with kernels of its own.
template<typename Body> decltype(auto) withSourceType(TensorType type, Body&& body)
{
    if (type == TensorType::Q8)
        return body.template operator()<TensorType::Q8>();
    return withType(type, std::forward<Body>(body));
}

// How many keys, counted from the first, this query may look at. With a causalOffset of 3, query 0
// sees 4 keys and query 2 sees 6, never more than shape.keys; with none set, each query sees them
// all.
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
        float dot = 0;
        for (int d = 0; d < headDim; ++d)
            dot += q[d] * elementOf<type>(keys, head, p, d);
        scores[p] = dot * scale;
    }
}

template<TensorType type>
void weightedSumScalar(const float* weights, const AttentionSource& values, int head, int count,
                       int headDim, float* out)
{
    std::fill(out, out + headDim, 0.0f);
    for (int p = 0; p < count; ++p)
        for (int d = 0; d < headDim; ++d)
            out[d] += weights[p] * elementOf<type>(values, head, p, d);
}

// Asks for the lines of a row of `bytes` kStreamPrefetchBytes ahead: a head's positions are one
// stream.
template<typename Element> void prefetchRowAhead(const Element* row, std::size_t bytes)
{
    const char* at = reinterpret_cast<const char*>(row);
    for (std::size_t line = 0; line < bytes; line += kCacheLineBytes)
        prefetchAhead(at + line);
}

// Uses AVX2, FMA and F16C instructions, so it may run only after processorHasHalfVectors has said
// yes; attendFewQueries checks that once for all its tasks.
template<TensorType type>
[[gnu::target("avx2,fma,f16c")]] void scoresVector(const float* q, const AttentionSource& keys,
                                                   int head, int count, int headDim, float scale,
                                                   float* scores)
{
    const int vectorDims = headDim / 8 * 8;
    for (int p = 0; p < count; ++p) {
        const Stored<type>* key = headRow<type>(keys, head, p);
        prefetchRowAhead(key, headDim * sizeof(Stored<type>));
        // Two running sums let consecutive multiply-adds proceed without waiting for each other's
        // result.
        __m256 even = _mm256_setzero_ps(), odd = _mm256_setzero_ps();
        int d = 0;
        // A headDim of 28 takes one step of 16 here, one of 8 in the next loop and 4 single values
        // at the end.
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

// Dimensions [first, first + 8·Vectors) of the weighted values, their sums in registers over
// all positions.
template<TensorType type, int Vectors>
[[gnu::target("avx2,fma,f16c")]] void weightedBlock(const float* weights,
                                                    const AttentionSource& values, int head,
                                                    int count, int first, float* out)
{
    __m256 sums[Vectors];
    for (__m256& sum : sums)
        sum = _mm256_setzero_ps();
    for (int p = 0; p < count; ++p) {
        const Stored<type>* value = headRow<type>(values, head, p) + first;
        prefetchRowAhead(value, 8 * Vectors * sizeof(Stored<type>));
        const __m256 weight = _mm256_set1_ps(weights[p]);
        for (int v = 0; v < Vectors; ++v)
            sums[v] = _mm256_fmadd_ps(weight, load8<type>(value + 8 * v), sums[v]);
    }
    // Overwrites out rather than adding to it, so the caller needn't clear it; with a count of 0
    // the result is zeros.
    for (int v = 0; v < Vectors; ++v)
        _mm256_storeu_ps(out + first + 8 * v, sums[v]);
}

template<TensorType type>
void weightedSumVector(const float* weights, const AttentionSource& values, int head, int count,
                       int headDim, float* out)
{
    // Every head of the Whisper sizes is 64 wide: eight vectors of sums in registers read each
    // position's row once, in one stream (a third faster on one thread than two passes of four).
    constexpr int kWholeHead = 8, kHalfHead = 4;
    // Blocks shrink as the rest does: a headDim of 108 is taken as 64, 32 and 8, then 4 single
    // values.
    int d = 0;
    for (; d + 8 * kWholeHead <= headDim; d += 8 * kWholeHead)
        weightedBlock<type, kWholeHead>(weights, values, head, count, d, out);
    for (; d + 8 * kHalfHead <= headDim; d += 8 * kHalfHead)
        weightedBlock<type, kHalfHead>(weights, values, head, count, d, out);
    for (; d + 8 <= headDim; d += 8)
        weightedBlock<type, 1>(weights, values, head, count, d, out);
    for (; d < headDim; ++d) {
        float sum = 0;
        for (int p = 0; p < count; ++p)
            sum += weights[p] * elementOf<type>(values, head, p, d);
        out[d] = sum;
    }
}

// ---- the same over Q8 keys and values: each group's eight-value pieces widened to floats,
// its sum scaled once ----

[[gnu::target("avx2,fma,f16c")]] inline __m256 widenEightQ8(const std::int8_t* from)
{
    // Loads exactly 8 bytes, so a group's last piece doesn't read past its end; the sign is kept
    // when widening.
    const __m128i bytes = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(from));
    return _mm256_cvtepi32_ps(_mm256_cvtepi8_epi32(bytes));
}

[[gnu::target("avx2,fma,f16c")]] void scoresVectorQ8(const float* q, const AttentionSource& keys,
                                                     int head, int count, int headDim, float scale,
                                                     float* scores)
{
    const int whole = headDim / kQ8Group;
    for (int p = 0; p < count; ++p) {
        const std::int8_t* key = headRow<TensorType::Q8>(keys, head, p);
        prefetchRowAhead(key, std::size_t(headDim));
        const std::uint16_t* scales = headScales(keys, head, p);
        __m256 total = _mm256_setzero_ps();
        // The group's scale is a common factor, so the products are summed first and multiplied by
        // it once. The four pieces at 0, 8, 16 and 24 assume groups of 32 values.
        for (int g = 0; g < whole; ++g) {
            const std::int8_t* group = key + g * kQ8Group;
            const float* qg = q + g * kQ8Group;
            __m256 even = _mm256_mul_ps(_mm256_loadu_ps(qg), widenEightQ8(group));
            __m256 odd = _mm256_mul_ps(_mm256_loadu_ps(qg + 8), widenEightQ8(group + 8));
            even = _mm256_fmadd_ps(_mm256_loadu_ps(qg + 16), widenEightQ8(group + 16), even);
            odd = _mm256_fmadd_ps(_mm256_loadu_ps(qg + 24), widenEightQ8(group + 24), odd);
            total = _mm256_fmadd_ps(_mm256_add_ps(even, odd), _mm256_set1_ps(_cvtsh_ss(scales[g])),
                                    total);
        }
        float dot = horizontalSum(total);
        // Values past the last whole group still have a scale, which elementOf looks up at index
        // whole.
        for (int d = whole * kQ8Group; d < headDim; ++d)
            dot += q[d] * elementOf<TensorType::Q8>(keys, head, p, d);
        scores[p] = dot * scale;
    }
}

// `Groups` whole groups from `firstGroup` on, their 32·Groups sums in registers over all
// positions: a head of 64 reads each position's row once.
template<int Groups>
[[gnu::target("avx2,fma,f16c")]] void weightedGroupsQ8(const float* weights,
                                                       const AttentionSource& values, int head,
                                                       int count, int firstGroup, float* out)
{
    constexpr int kPieces = kQ8Group / 8;
    __m256 sums[Groups * kPieces];
    for (__m256& sum : sums)
        sum = _mm256_setzero_ps();
    for (int p = 0; p < count; ++p) {
        const std::int8_t* value = headRow<TensorType::Q8>(values, head, p) + firstGroup * kQ8Group;
        prefetchRowAhead(value, std::size_t(Groups) * kQ8Group);
        const std::uint16_t* scales = headScales(values, head, p) + firstGroup;
        for (int g = 0; g < Groups; ++g) {
            const __m256 weight = _mm256_set1_ps(weights[p] * _cvtsh_ss(scales[g]));
            for (int v = 0; v < kPieces; ++v)
                sums[g * kPieces + v] = _mm256_fmadd_ps(
                    weight, widenEightQ8(value + g * kQ8Group + 8 * v), sums[g * kPieces + v]);
        }
    }
    for (int i = 0; i < Groups * kPieces; ++i)
        _mm256_storeu_ps(out + firstGroup * kQ8Group + 8 * i, sums[i]);
}

void weightedSumVectorQ8(const float* weights, const AttentionSource& values, int head, int count,
                         int headDim, float* out)
{
    const int whole = headDim / kQ8Group;
    int g = 0;
    // A headDim of 100 has 3 whole groups: two go together, the third alone, and the last 4 values
    // singly.
    for (; g + 2 <= whole; g += 2)
        weightedGroupsQ8<2>(weights, values, head, count, g, out);
    if (g < whole)
        weightedGroupsQ8<1>(weights, values, head, count, g, out);
    for (int d = whole * kQ8Group; d < headDim; ++d) {
        float sum = 0;
        for (int p = 0; p < count; ++p)
            sum += weights[p] * elementOf<TensorType::Q8>(values, head, p, d);
        out[d] = sum;
    }
}

// vector has to be false where the processor lacks the instructions; the scalar kernel handles Q8
// as well. if constexpr chooses between the vector kernels at compile time, so scoresVector is
// never instantiated for Q8.
template<TensorType type>
void scoresOfSpan(const float* q, const AttentionSource& keys, int head, int count, int headDim,
                  float scale, float* scores, bool vector)
{
    if (!vector)
        scoresScalar<type>(q, keys, head, count, headDim, scale, scores);
    else if constexpr (type == TensorType::Q8)
        scoresVectorQ8(q, keys, head, count, headDim, scale, scores);
    else
        scoresVector<type>(q, keys, head, count, headDim, scale, scores);
}

template<TensorType type>
void weightedSumOfSpan(const float* weights, const AttentionSource& values, int head, int count,
                       int headDim, float* out, bool vector)
{
    if (!vector)
        weightedSumScalar<type>(weights, values, head, count, headDim, out);
    else if constexpr (type == TensorType::Q8)
        weightedSumVectorQ8(weights, values, head, count, headDim, out);
    else
        weightedSumVector<type>(weights, values, head, count, headDim, out);
}

// A few queries over many keys: each (head, query) is cut into spans of keys so that every
// thread has work; each span keeps its own softmax terms, merged afterwards.
constexpr int kSpanTasksPerThread = 4;
constexpr int kShortestSpan = 256;

// One span's terms: the largest score, the sum of e^(score − largest), then the headDim values
// weighted by those.
constexpr int kLargestTerm = 0, kSumTerm = 1, kWeightedTerms = 2;

// The spans are all about as long: a count of tasks that fills whole rounds of the threads
// leaves none of them idle at the end (small's 12 heads in 3 spans, 36 tasks, left half of 8
// threads waiting in the last round; in 4 spans, 48 tasks, none).
int spansFor(const AttentionShape& shape)
{
    const int pairs = shape.heads * shape.queries;
    // Fewer than 512 keys are never split: 1500 keys allow 5 spans, 300 only 1.
    const int most = std::max(1, shape.keys / kShortestSpan);
    // Rounds up to enough spans for kSpanTasksPerThread tasks a thread. If kThreadsCutFor were 8,
    // 12 pairs would want 3 spans, and 6 pairs would want 6, cut to 5 for 1500 keys.
    const int wanted =
        std::clamp((kSpanTasksPerThread * kThreadsCutFor + pairs - 1) / pairs, 1, most);
    // Looks upward for the first count that makes full rounds, but no further than twice what was
    // wanted; if none fits, wanted stands. For those 6 pairs, 5 spans make 30 tasks, no multiple
    // of 8, so 5 is returned.
    for (int spans = wanted; spans <= std::min(2 * wanted, most); ++spans)
        if (pairs * spans % kThreadsCutFor == 0)
            return spans;
    return wanted;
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
    // The references matter: a lambda naming a thread_local variable directly would reach the
    // running thread's own vector, while a captured reference leads each task to the caller's.
    std::vector<float>& terms = callerTerms;
    // The buffers grow but never shrink, and keep old contents, so every task has to write all its
    // terms.
    if (terms.size() < tasks * termsSize)
        terms.resize(tasks * termsSize);
    const std::size_t scoresSize =
        std::max(kScoresKept, std::size_t((shape.keys + spans - 1) / spans + 1));
    std::vector<float>& allScores = callerScores;
    if (allScores.size() < tasks * scoresSize)
        allScores.resize(tasks * scoresSize);

    auto task = [&](std::size_t index) {
        // Spans vary fastest, then queries, then heads: with 4 spans and 2 queries, index 13 is
        // span 1 of pair 3, which is head 1, query 1.
        const int span = int(index) % spans;
        const int pair = int(index) / spans;
        const int head = pair / shape.queries;
        const int query = pair % shape.queries;
        const int visible = visibleKeys(shape, query);
        // Both bounds come from the same formula, so neighbouring spans meet without gap or
        // overlap: 10 visible keys in 4 spans start at 0, 2, 5 and 7.
        const int first = int(long(visible) * span / spans);
        const int count = int(long(visible) * (span + 1) / spans) - first;
        float* own = terms.data() + index * termsSize;
        float& largest = own[kLargestTerm];
        float& sum = own[kSumTerm];
        float* weighted = own + kWeightedTerms;
        // Happens when a query sees fewer keys than there are spans: 2 keys in 4 spans leave spans
        // 0 and 2 empty. The sum of 0 tells the merge to pass over them, and a largest score of
        // minus infinity can't win its maximum.
        if (count <= 0) {
            largest = -std::numeric_limits<float>::infinity();
            sum = 0;
            std::fill(weighted, weighted + shape.headDim, 0.0f);
            return;
        }
        const float* qh = q + std::size_t(query) * ldq + head * shape.headDim;
        float* scores = allScores.data() + index * scoresSize;
        withSourceType(keys.type, [&]<TensorType type>() {
            scoresOfSpan<type>(qh, fromPosition<type>(keys, first), head, count, shape.headDim,
                               scale, scores, vector);
        });
        largest = largestOfRow(scores, count);
        // Replaces the scores by their exponentials in place, so scores holds the weights for the
        // values below. Taking the largest off first keeps each exponent at 0 or less, which can't
        // overflow. Nothing is divided yet, because the full sum is known only after the merge.
        sum = exponentiateRow(scores, count, largest);
        withSourceType(values.type, [&]<TensorType type>() {
            weightedSumOfSpan<type>(scores, fromPosition<type>(values, first), head, count,
                                    shape.headDim, weighted, vector);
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
            // Moves a span's terms from its own largest score to the common one. With largest
            // scores 2 and 1, the factors are 1 and e^-1, about 0.368; sums of 1.5 and 1.2 then
            // give a total of about 1.94.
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
    // The pointer returned leads into the source or into scratch, so it lasts only until scratch
    // is used again; the caller keeps separate ones for keys and values.
    if (source.type == TensorType::F32) {
        rowStride = source.rowStride;
        return headRow<TensorType::F32>(source, head, 0);
    }
    scratch.resize(std::size_t(count) * headDim);
    withSourceType(source.type, [&]<TensorType type>() {
        for (int p = 0; p < count; ++p)
            for (int d = 0; d < headDim; ++d)
                scratch[std::size_t(p) * headDim + d] = elementOf<type>(source, head, p, d);
    });
    rowStride = std::size_t(headDim);
    return scratch.data();
}

void attendManyQueries(const float* q, int ldq, const AttentionSource& keys,
                       const AttentionSource& values, const AttentionShape& shape, float* out,
                       ComputePool& pool)
{
    const int tq = shape.queries, headDim = shape.headDim;
    // 1500 queries give 16 blocks of 96 rows, the last with 60; 100 queries give 4 blocks of 32,
    // the last with 4; 40 stay in one.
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
        // The block's last query sees the most keys, so its count sizes the products for all rows;
        // earlier rows mask the rest below.
        const int visible = visibleKeys(shape, r0 + rowsHere - 1);
        // Declared inside the task, these belong to the thread that runs it, so tasks at work
        // together don't share them and later ones reuse the memory.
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
            // With a causalOffset of 0, the first block's row 0 allows 1 key and row 1 allows 2.
            // The columns past those get minus infinity, which turns into weight 0 before the row
            // is summed.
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
    // The estimate grows with queries, keys and total width. If the work is worth only one part,
    // the caller runs the same tasks in turn without handing them to the pool.
    if (partsFor(2.0 * tq * shape.keys * width, pool.threadCount()) == 1) {
        for (std::size_t i = 0; i < tasks; ++i)
            task(i);
    } else {
        pool.parallelFor(tasks, task);
    }
}

// Converts whole groups of 8, rounding to nearest, and returns how many values it did: for a count
// of 20 that is 16, leaving 4 to narrowToHalf. Needs the same processor check as the kernels
// above.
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

// Query rows start ldq floats apart in q, with the heads side by side; out has the same layout in
// dense rows of heads · headDim floats. With no queries or heads, out is left untouched.
// instructions steers only the route for few queries; attendManyQueries doesn't receive it.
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
    // Takes the rest, or the whole input when the vector step was skipped.
    for (; i < count; ++i)
        out[i] = narrowHalf(in[i]);
}

} // namespace quillon::whisper::kernels
