#include "platform/whisper/LinearKernels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/HalfVectors.h"
#include "platform/whisper/QuantisedKernels.h"
#include "platform/whisper/Sgemm.h"
#include "platform/whisper/WorkSplit.h"

#include <algorithm>
#include <array>
#include <vector>

namespace quillon::whisper::kernels {

namespace {

// Output rows handed to one piece of parallel work, at least.
constexpr int kRowGranule = 16;
// Pieces per thread of a pass over the weights: small enough that a thread the system holds up
// mid-piece leaves little for the others to wait on.
constexpr int kFewRowPartsPerThread = 4;
// Weight rows widened at once for the dense product: a panel of k floats each.
constexpr int kPanelRows = 64;
// Rows of activations per dense piece, at least.
constexpr int kMinimumRowsPerPiece = 64;
// Dense pieces of one pass, at least: 120 fill whole rounds of the light width's 8 threads and
// of 15 (this kind of machine's cores), and leave a later round short by a few pieces at any
// other width up to 16. Four per thread of 8 (small's output projection in 24 pieces) left a
// fifth of 15 threads idle in the last round of every product.
constexpr int kPiecesPerPass = 120;
// Weight rows whose products one piece takes at once before it finishes them.
constexpr int kRowsPerBlock = 16;
// More targets than this do not share one pass (query, key and value are three).
constexpr int kMaxSharedTargets = 4;

// ---- the M activation rows against one weight row ----

template<TensorType type>
void dotsScalar(const float* a, int m, int lda, const Stored<type>* w, int k, float* out)
{
    for (int i = 0; i < m; ++i)
        out[i] = 0;
    for (int j = 0; j < k; ++j) {
        const float weight = widenOne<type>(w[j]);
        for (int i = 0; i < m; ++i)
            out[i] += a[std::size_t(i) * lda + j] * weight;
    }
}

// Each weight is widened once for all M rows.
template<TensorType type, int M>
[[gnu::target("avx2,fma,f16c")]] void dotsVector(const float* a, int lda, const Stored<type>* w,
                                                 int k, float* out)
{
    // One row alone has no other rows to hide the adds' latency behind: two chains.
    constexpr int kChains = M == 1 ? 2 : 1;
    __m256 sums[M][kChains];
    for (int i = 0; i < M; ++i)
        for (int c = 0; c < kChains; ++c)
            sums[i][c] = _mm256_setzero_ps();
    constexpr int kPerLine = int(kCacheLineBytes / sizeof(Stored<type>));
    int j = 0;
    for (; j + 8 * kChains <= k; j += 8 * kChains) {
        if (j % kPerLine == 0)
            prefetchAhead(w + j);
        for (int c = 0; c < kChains; ++c) {
            const __m256 weights = load8<type>(w + j + 8 * c);
            for (int i = 0; i < M; ++i)
                sums[i][c] = _mm256_fmadd_ps(_mm256_loadu_ps(a + std::size_t(i) * lda + j + 8 * c),
                                             weights, sums[i][c]);
        }
    }
    for (; j + 8 <= k; j += 8) {
        const __m256 weights = load8<type>(w + j);
        for (int i = 0; i < M; ++i)
            sums[i][0] =
                _mm256_fmadd_ps(_mm256_loadu_ps(a + std::size_t(i) * lda + j), weights, sums[i][0]);
    }
    for (int i = 0; i < M; ++i) {
        __m256 total = sums[i][0];
        for (int c = 1; c < kChains; ++c)
            total = _mm256_add_ps(total, sums[i][c]);
        out[i] = horizontalSum(total);
    }
    for (; j < k; ++j) {
        const float weight = widenOne<type>(w[j]);
        for (int i = 0; i < M; ++i)
            out[i] += a[std::size_t(i) * lda + j] * weight;
    }
}

template<TensorType type, int... M>
void dotsVectorFor(int m, const float* a, int lda, const Stored<type>* w, int k, float* out,
                   std::integer_sequence<int, M...>)
{
    // Picks the instance for M = m (1 … kRowsPerWeightPass).
    ((m == M + 1 ? (dotsVector<type, M + 1>(a, lda, w, k, out), true) : false) || ...);
}

void dots(Instructions instructions, const float* a, int m, int lda, const WeightMatrix& w, int row,
          float* out)
{
    withType(w.type, [&]<TensorType type>() {
        const auto* weights = static_cast<const Stored<type>*>(w.data) + std::size_t(row) * w.cols;
        if (instructions == Instructions::scalar || !processorHasHalfVectors())
            dotsScalar<type>(a, m, lda, weights, w.cols, out);
        else
            dotsVectorFor<type>(m, a, lda, weights, w.cols, out,
                                std::make_integer_sequence<int, kRowsPerWeightPass>());
    });
}

template<TensorType type>
[[gnu::target("avx2,fma,f16c")]] std::size_t widenVector(const Stored<type>* from,
                                                         std::size_t count, float* out)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, load8<type>(from + i));
    return i;
}

void widenRows(Instructions instructions, const WeightMatrix& w, int first, int count, float* out)
{
    if (w.type == TensorType::Q8)
        return dequantiseRows(w, first, count, out);
    const std::size_t start = std::size_t(first) * w.cols;
    const std::size_t elements = std::size_t(count) * w.cols;
    withType(w.type, [&]<TensorType type>() {
        const auto* weights = static_cast<const Stored<type>*>(w.data) + start;
        std::size_t i = 0;
        if (instructions != Instructions::scalar && processorHasHalfVectors())
            i = widenVector<type>(weights, elements, out);
        for (; i < elements; ++i)
            out[i] = widenOne<type>(weights[i]);
    });
}

// values[r × m + i] = activation row i · weight row first + r, for r < count.
void productsOfRows(Instructions instructions, const LinearInput& in,
                    const RoundedActivations& rounded, const WeightMatrix& w, int first, int count,
                    float* values)
{
    if (w.type == TensorType::Q8)
        return quantisedRows(rounded, w, first, count, values, instructions);
    for (int r = 0; r < count; ++r)
        dots(instructions, in.data, in.rows, in.stride, w, first + r,
             values + std::size_t(r) * in.rows);
}

// values[r × m + i] of weight rows first … first + count − 1 into the target: the bias, the
// activation over the whole block at once (a GELU call per value cost more than its values),
// then replaced or added.
void finish(const LinearTarget& target, int m, int first, int count, float* values)
{
    for (int r = 0; r < count; ++r) {
        const float add = target.bias ? target.bias[first + r] : 0.0f;
        for (int i = 0; i < m; ++i)
            values[std::size_t(r) * m + i] += add;
    }
    if (target.activation == Activation::gelu)
        geluRange(values, std::size_t(count) * m);
    for (int r = 0; r < count; ++r) {
        for (int i = 0; i < m; ++i) {
            float& out = target.out[std::size_t(i) * target.outStride + first + r];
            const float value = values[std::size_t(r) * m + i];
            out = target.product == Product::accumulate ? out + value : value;
        }
    }
}

// Few activation rows: one parallel pass over every target's weight rows, each row read once
// for all the activation rows.
void linearFewRows(const LinearInput& in, std::span<const LinearTarget> targets, ComputePool& pool,
                   Instructions instructions)
{
    int firstRow[kMaxSharedTargets + 1] = {0};
    for (std::size_t t = 0; t < targets.size(); ++t)
        firstRow[t + 1] = firstRow[t] + targets[t].weights->rows;
    const int total = firstRow[targets.size()];
    const double work = double(in.rows) * total * targets[0].weights->cols;
    const int parts =
        partsFor(work, std::min(pool.threadCount() * kFewRowPartsPerThread, total / kRowGranule));
    const Split split{total, parts, kRowGranule};
    // Rounded once for every 8-bit target, in this thread's buffer, reused by its next pass. The
    // workers read it through this reference: the name would give each its own.
    thread_local RoundedActivations buffer;
    RoundedActivations& rounded = buffer;
    if (std::ranges::any_of(targets, [](const LinearTarget& target) {
            return target.weights->type == TensorType::Q8;
        }))
        rounded.round(in.data, in.rows, in.stride, targets[0].weights->cols, instructions);
    pool.parallelFor(parts, [&](std::size_t part) {
        float values[kRowsPerBlock * kRowsPerWeightPass];
        const int end = split.end(int(part));
        std::size_t t = 0;
        for (int row = split.begin(int(part)); row < end;) {
            while (row >= firstRow[t + 1])
                ++t;
            const LinearTarget& target = targets[t];
            const int local = row - firstRow[t];
            const int count = std::min({kRowsPerBlock, end - row, firstRow[t + 1] - row});
            productsOfRows(instructions, in, rounded, *target.weights, local, count, values);
            finish(target, in.rows, local, count, values);
            row += count;
        }
    });
}

// Rows of A split as far as needed for kPiecesPerPass pieces over all the pass's panels, and
// further until they fill whole rounds of kThreadsCutFor threads. Every target of the pass takes
// the same split: the cut depends on the shapes alone, never on the pool's width.
int rowPartsFor(int panels, int m)
{
    const int most = std::max(1, m / kMinimumRowsPerPiece);
    int rowParts = std::clamp((kPiecesPerPass + panels - 1) / panels, 1, most);
    while (panels * rowParts % kThreadsCutFor != 0 && rowParts < most)
        ++rowParts;
    return rowParts;
}

int panelsOf(const LinearTarget& target)
{
    return (target.weights->rows + kPanelRows - 1) / kPanelRows;
}

// The dense pieces of one target: its panels of weight rows, each cut into row parts.
struct DensePieces
{
    int panels = 0;
    int rowParts = 0;

    int count() const { return panels * rowParts; }
};

// One piece of a target: widens its panel of weight rows and multiplies it densely.
void densePiece(const LinearInput& in, const LinearTarget& target, DensePieces pieces, int piece,
                Instructions instructions)
{
    const WeightMatrix& w = *target.weights;
    const int m = in.rows, n = w.rows, k = w.cols;
    const int panel = piece / pieces.rowParts;
    const int rowPart = piece % pieces.rowParts;
    const int c0 = panel * kPanelRows, c1 = std::min(n, c0 + kPanelRows);
    const int r0 = int(long(m) * rowPart / pieces.rowParts),
              r1 = int(long(m) * (rowPart + 1) / pieces.rowParts);
    if (r0 >= r1)
        return;
    thread_local std::vector<float> widened;
    widened.resize(std::size_t(kPanelRows) * k);
    widenRows(instructions, w, c0, c1 - c0, widened.data());
    float* out = target.out + std::size_t(r0) * target.outStride + c0;
    const float beta = target.product == Product::accumulate ? 1.0f : 0.0f;
    sgemm({r1 - r0, c1 - c0, k, 1.0f, in.data + std::size_t(r0) * in.stride, in.stride,
           widened.data(), k, Operand::transposed, beta, out, target.outStride});
    finishTile(out, r1 - r0, c1 - c0, target.outStride, target.bias ? target.bias + c0 : nullptr,
               target.activation);
}

// Many activation rows, weights not in 32 bits: the pieces of every target in one parallel
// pass, so that the threads wait for each other once rather than once per target, and the last
// round of one target's pieces is filled with the next one's.
void linearManyRowsWidened(const LinearInput& in, std::span<const LinearTarget> targets,
                           ComputePool& pool, Instructions instructions)
{
    int panels = 0;
    for (const LinearTarget& target : targets)
        panels += panelsOf(target);
    const int rowParts = rowPartsFor(panels, in.rows);
    std::array<DensePieces, kMaxSharedTargets> pieces;
    std::array<int, kMaxSharedTargets + 1> firstPiece{};
    for (std::size_t t = 0; t < targets.size(); ++t) {
        pieces[t] = {panelsOf(targets[t]), rowParts};
        firstPiece[t + 1] = firstPiece[t] + pieces[t].count();
    }
    pool.parallelFor(std::size_t(firstPiece[targets.size()]), [&](std::size_t piece) {
        std::size_t t = 0;
        while (int(piece) >= firstPiece[t + 1])
            ++t;
        densePiece(in, targets[t], pieces[t], int(piece) - firstPiece[t], instructions);
    });
}

// Up to kMaxSharedTargets targets over many activation rows: 32-bit weights each through the
// tiled product, the others widened in one shared pass.
void linearManyRows(const LinearInput& in, std::span<const LinearTarget> targets, ComputePool& pool,
                    Instructions instructions)
{
    std::array<LinearTarget, kMaxSharedTargets> widened;
    std::size_t widenedCount = 0;
    for (const LinearTarget& target : targets) {
        const WeightMatrix& w = *target.weights;
        if (w.type != TensorType::F32) {
            widened[widenedCount++] = target;
            continue;
        }
        matmulTransposed({.a = {in.data, in.rows, w.cols, in.stride},
                          .b = {w.floats(), w.rows, w.cols, w.cols},
                          .bias = target.bias,
                          .c = target.out,
                          .cStride = target.outStride,
                          .product = target.product,
                          .activation = target.activation},
                         pool);
    }
    if (widenedCount > 0)
        linearManyRowsWidened(in, std::span(widened.data(), widenedCount), pool, instructions);
}

} // namespace

void linear(const LinearInput& in, std::span<const LinearTarget> targets, ComputePool& pool,
            Instructions instructions)
{
    if (in.rows <= 0 || targets.empty())
        return;
    for (std::size_t first = 0; first < targets.size(); first += kMaxSharedTargets) {
        const auto shared = targets.subspan(
            first, std::min<std::size_t>(kMaxSharedTargets, targets.size() - first));
        if (in.rows > 2 * kRowsPerWeightPass) {
            linearManyRows(in, shared, pool, instructions);
            continue;
        }
        for (int row = 0; row < in.rows; row += kRowsPerWeightPass) {
            std::array<LinearTarget, kMaxSharedTargets> moved;
            for (std::size_t t = 0; t < shared.size(); ++t) {
                moved[t] = shared[t];
                moved[t].out += std::size_t(row) * moved[t].outStride;
            }
            linearFewRows({in.data + std::size_t(row) * in.stride,
                           std::min(kRowsPerWeightPass, in.rows - row), in.stride},
                          std::span(moved.data(), shared.size()), pool, instructions);
        }
    }
}

} // namespace quillon::whisper::kernels
