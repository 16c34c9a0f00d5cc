/*
 * Turns the encoder's and decoder's matrix work into pieces that a ComputePool runs in parallel.
 * Each entry point sizes its work with partsFor, cuts it into ranges and gives each piece its own
 * output region, so pieces write without locks. A product piece runs sgemm and then finishTile,
 * which adds the bias and applies the activation to that piece. The convolution is rewritten as
 * such a product, while normalisation, GELU and softmax work by row or range through the vector
 * math functions.
 */
#include "platform/whisper/Kernels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/PageBuffer.h"
#include "platform/whisper/Sgemm.h"
#include "platform/whisper/VectorMath.h"
#include "platform/whisper/WorkSplit.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>

namespace quillon::whisper::kernels {

namespace {

// Tiles an m×n product into about `threads` pieces whose sides are as square as possible.
void chooseTiles(int m, int n, int threads, int& mParts, int& nParts)
{
    // This split stands when no factor pair passes the limits below. Otherwise the pair with the
    // squarest tiles wins: 1500×384 in 48 pieces becomes 12×4, tiles of 125×96, rather than 16×3
    // with about 94×128.
    mParts = 1;
    nParts = threads;
    double best = std::numeric_limits<double>::max();
    for (int rows = 1; rows <= threads; ++rows) {
        if (threads % rows != 0)
            continue;
        const int cols = threads / rows;
        // At most one part per started 16 rows or columns: 20 rows allow 2 parts.
        if (rows > (m + 15) / 16 || cols > (n + 15) / 16)
            continue;
        // The absolute logarithm treats tall and wide alike: 2:1 and 1:2 both score ln 2, and a
        // square scores 0.
        const double shape = std::abs(std::log((double(m) / rows) / (double(n) / cols)));
        if (shape < best) {
            best = shape;
            mParts = rows;
            nParts = cols;
        }
    }
}

} // namespace

// The activation is not linear, so this must run once per tile, after the tile's whole sum over k
// is in place. The bias is indexed from the tile's first column, so callers pass it already
// offset.
void finishTile(float* c, int rows, int cols, int ldc, const float* bias, Activation activation)
{
    for (int i = 0; i < rows; ++i)
        addThenActivate(c + std::size_t(i) * ldc, bias, std::size_t(cols), activation);
}

void geluRange(float* x, std::size_t count)
{
    geluValues(x, count);
}

float exponentiateRow(float* row, int cols, float highest)
{
    // A negative count would become a huge std::size_t, so it is clamped to zero first.
    return exponentiateValues(row, std::size_t(std::max(cols, 0)), highest);
}

float largestOfRow(const float* row, int cols)
{
    return largestValue(row, std::size_t(std::max(cols, 0)));
}

[[gnu::target_clones("arch=x86-64-v3", "default")]] void softmaxRow(float* row, int cols)
{
    // Subtracting the largest value first makes the biggest term e^0 = 1, so large inputs cannot
    // overflow the sum. For {1, 2, 3} the terms are about 0.135, 0.368 and 1, their sum 1.503, and
    // the result 0.090, 0.245 and 0.665.
    const float inverse = 1.0f / exponentiateRow(row, cols, largestOfRow(row, cols));
    for (int i = 0; i < cols; ++i)
        row[i] *= inverse;
}

void matmulTransposed(const TransposedProduct& p, ComputePool& pool)
{
    const int m = p.a.rows, n = p.b.rows, k = p.a.cols;
    if (m <= 0 || n <= 0)
        return;
    // The factor on C's old contents: 1 keeps them under the new product, 0 replaces them. When
    // accumulating, the activation therefore sees old value, product and bias together.
    const float beta = p.product == Product::accumulate ? 1.0f : 0.0f;
    if (m == 1) {
        // One row: a matrix-vector product over slices of B's rows.
        const int parts = partsFor(double(n) * k, std::min(kThreadsCutFor * 2, n / 16));
        const Split split{n, parts, 16};
        pool.parallelFor(parts, [&](std::size_t part) {
            const int begin = split.begin(int(part)), end = split.end(int(part));
            if (begin >= end)
                return;
            // Rows of B are columns of C, so a slice of B fills its own stretch of the single
            // output row.
            sgemm({1, end - begin, k, 1.0f, p.a.data, p.a.stride,
                   p.b.data + std::size_t(begin) * p.b.stride, p.b.stride, Operand::transposed,
                   beta, p.c + begin, p.cStride});
            // A missing bias must stay null, because null plus an offset would pass for a real
            // one.
            finishTile(p.c + begin, 1, end - begin, p.cStride, p.bias ? p.bias + begin : nullptr,
                       p.activation);
        });
        return;
    }
    int mParts, nParts;
    // A few tiles per thread, so that one slow thread does not hold the others up.
    chooseTiles(m, n, partsFor(double(m) * n * k, 6 * kThreadsCutFor), mParts, nParts);
    const Split rows{m, mParts, 4};
    const Split cols{n, nParts, 16};
    pool.parallelFor(std::size_t(mParts) * nParts, [&](std::size_t tile) {
        // Tiles are numbered row by row: with nParts = 4, tile 7 is row part 1, column part 3.
        const int r0 = rows.begin(int(tile) / nParts), r1 = rows.end(int(tile) / nParts);
        const int c0 = cols.begin(int(tile) % nParts), c1 = cols.end(int(tile) % nParts);
        if (r0 >= r1 || c0 >= c1)
            return;
        float* target = p.c + std::size_t(r0) * p.cStride + c0;
        sgemm({r1 - r0, c1 - c0, k, 1.0f, p.a.data + std::size_t(r0) * p.a.stride, p.a.stride,
               p.b.data + std::size_t(c0) * p.b.stride, p.b.stride, Operand::transposed, beta,
               target, p.cStride});
        finishTile(target, r1 - r0, c1 - c0, p.cStride, p.bias ? p.bias + c0 : nullptr,
                   p.activation);
    });
}

void layerNorm(const float* x, int rows, int cols, const float* gamma, const float* beta, float eps,
               float* out, ComputePool& pool)
{
    // Capped at the row count, as a row is never shared between parts.
    const int parts = partsFor(double(rows) * cols, std::min(pool.threadCount(), rows));
    const Split split{rows, parts, 1};
    pool.parallelFor(parts, [&](std::size_t part) {
        for (int r = split.begin(int(part)); r < split.end(int(part)); ++r) {
            normaliseRow(x + std::size_t(r) * cols, std::size_t(cols), gamma, beta, eps,
                         out + std::size_t(r) * cols);
        }
    });
}

void gelu(float* x, std::size_t count, ComputePool& pool)
{
    const auto parts = std::size_t(partsFor(double(count) / 4, pool.threadCount()));
    pool.parallelFor(parts, [&](std::size_t part) {
        // Each part ends where the next begins, so the rounding loses nothing: 10 values in 3
        // parts give 0–3, 3–6 and 6–10.
        const std::size_t begin = count * part / parts, end = count * (part + 1) / parts;
        geluRange(x + begin, end - begin);
    });
}

void softmaxRows(float* x, int rows, int cols, ComputePool& pool)
{
    const int parts = partsFor(double(rows) * cols, std::min(pool.threadCount(), rows));
    const Split split{rows, parts, 1};
    pool.parallelFor(parts, [&](std::size_t part) {
        // Rows are normalised independently, so the split does not affect the result.
        for (int r = split.begin(int(part)); r < split.end(int(part)); ++r)
            softmaxRow(x + std::size_t(r) * cols, cols);
    });
}

void conv1d(const float* in, int tIn, int cIn, const float* weight, const float* bias, int cOut,
            int stride, float* out, ComputePool& pool, Activation activation)
{
    // Unfold the three taps of every output step into one row, then one matrix product.
    const int tOut = (tIn - 1) / stride + 1;
    const int width = cIn * 3;
    // Taken from the system and handed back at once: tens of megabytes the heap would keep.
    PageBuffer<float> columns(std::size_t(tOut) * width, PageUse::whole);
    const int parts = partsFor(double(tOut) * width / 4, std::min(pool.threadCount(), tOut));
    const Split split{tOut, parts, 1};
    pool.parallelFor(parts, [&](std::size_t part) {
        for (int t = split.begin(int(part)); t < split.end(int(part)); ++t) {
            float* row = columns.data() + std::size_t(t) * width;
            for (int j = 0; j < 3; ++j) {
                // The tap before, at and after the centre step. With tIn = 3000 and stride 2, tOut
                // is 1500: t = 0 reads −1, 0, 1 and t = 1499 reads 2997, 2998, 2999.
                const int source = t * stride + j - 1;
                const bool inside = source >= 0 && source < tIn;
                // Outside the input the pointer falls back to step 0 to stay in bounds; its values
                // are not used, as the padding writes zeros.
                const float* from = in + std::size_t(inside ? source : 0) * cIn;
                // The three taps of a channel lie side by side, matching the weight's [cIn × 3]
                // order, so that one output value is a plain dot product of two rows.
                for (int c = 0; c < cIn; ++c)
                    row[c * 3 + j] = inside ? from[c] : 0.0f;
            }
        }
    });
    // Reads the unfolded rows, so it must follow the pass that fills them. The product is left at
    // replace, overwriting out.
    matmulTransposed({.a = {columns.data(), tOut, width, width},
                      .b = {weight, cOut, width, width},
                      .bias = bias,
                      .c = out,
                      .cStride = cOut,
                      .activation = activation},
                     pool);
}

} // namespace quillon::whisper::kernels
