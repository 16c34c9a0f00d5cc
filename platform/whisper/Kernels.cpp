#include "platform/whisper/Kernels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/WorkSplit.h"

#include <cblas.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace quillon::whisper::kernels {

namespace {

constexpr float negativeInfinity = -std::numeric_limits<float>::infinity();

// Tiles an m×n product into about `threads` pieces whose sides are as square as possible.
void chooseTiles(int m, int n, int threads, int& mParts, int& nParts)
{
    mParts = 1;
    nParts = threads;
    double best = std::numeric_limits<double>::max();
    for (int rows = 1; rows <= threads; ++rows) {
        if (threads % rows != 0)
            continue;
        const int cols = threads / rows;
        if (rows > (m + 15) / 16 || cols > (n + 15) / 16)
            continue;
        const double shape = std::abs(std::log((double(m) / rows) / (double(n) / cols)));
        if (shape < best) {
            best = shape;
            mParts = rows;
            nParts = cols;
        }
    }
}

void addBias(float* c, int rows, int cols, int ldc, const float* bias)
{
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < cols; ++j)
            c[std::size_t(i) * ldc + j] += bias[j];
}

inline float erfApprox(float x)
{
    // Abramowitz and Stegun 7.1.26: absolute error below 1.5e-7.
    const float a = std::fabs(x);
    const float t = 1.0f / (1.0f + 0.3275911f * a);
    const float poly =
        t * (0.254829592f +
             t * (-0.284496736f + t * (1.421413741f + t * (-1.453152027f + t * 1.061405429f))));
    return std::copysign(1.0f - poly * fastExp(-a * a), x);
}

[[gnu::target_clones("arch=x86-64-v3", "default")]] void geluRange(float* x, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
        x[i] = 0.5f * x[i] * (1.0f + erfApprox(x[i] * 0.707106781f));
}

// Eight running lanes let the compiler vectorise the reductions, which a single float
// accumulator forbids without reordering permission.
constexpr int lanes = 8;

float rowMaximum(const float* row, int cols)
{
    float best[lanes];
    std::fill(best, best + lanes, negativeInfinity);
    int i = 0;
    for (; i + lanes <= cols; i += lanes)
        for (int lane = 0; lane < lanes; ++lane)
            best[lane] = std::max(best[lane], row[i + lane]);
    float highest = *std::max_element(best, best + lanes);
    for (; i < cols; ++i)
        highest = std::max(highest, row[i]);
    return highest;
}

float rowSum(const float* row, int cols)
{
    float sums[lanes] = {};
    int i = 0;
    for (; i + lanes <= cols; i += lanes)
        for (int lane = 0; lane < lanes; ++lane)
            sums[lane] += row[i + lane];
    float sum = 0;
    for (float part : sums)
        sum += part;
    for (; i < cols; ++i)
        sum += row[i];
    return sum;
}

// The exponentials are a large share of the encoder's attention: use wide vectors where the
// processor has them.
[[gnu::target_clones("arch=x86-64-v3", "default")]] void softmaxRow(float* row, int cols)
{
    const float highest = rowMaximum(row, cols);
    for (int i = 0; i < cols; ++i)
        row[i] = fastExp(row[i] - highest);
    const float inverse = 1.0f / rowSum(row, cols);
    for (int i = 0; i < cols; ++i)
        row[i] *= inverse;
}

} // namespace

void matmulTransposed(const float* a, int m, int k, int lda, const float* b, int n, int ldb,
                      const float* bias, float* c, int ldc, bool accumulate, ComputePool& pool)
{
    if (m <= 0 || n <= 0)
        return;
    const float beta = accumulate ? 1.0f : 0.0f;
    if (m == 1) {
        // One row: a matrix-vector product over slices of B's rows.
        const int parts = partsFor(double(n) * k, std::min(pool.threadCount() * 2, n / 16));
        const Split split{n, parts, 16};
        pool.parallelFor(parts, [&](std::size_t part) {
            const int begin = split.begin(int(part)), end = split.end(int(part));
            if (begin >= end)
                return;
            cblas_sgemv(CblasRowMajor, CblasNoTrans, end - begin, k, 1.0f,
                        b + std::size_t(begin) * ldb, ldb, a, 1, beta, c + begin, 1);
            if (bias)
                addBias(c + begin, 1, end - begin, ldc, bias + begin);
        });
        return;
    }
    int mParts, nParts;
    // A few tiles per thread, so that one slow thread does not hold the others up.
    chooseTiles(m, n, partsFor(double(m) * n * k, 6 * pool.threadCount()), mParts, nParts);
    const Split rows{m, mParts, 4};
    const Split cols{n, nParts, 16};
    pool.parallelFor(std::size_t(mParts) * nParts, [&](std::size_t tile) {
        const int r0 = rows.begin(int(tile) / nParts), r1 = rows.end(int(tile) / nParts);
        const int c0 = cols.begin(int(tile) % nParts), c1 = cols.end(int(tile) % nParts);
        if (r0 >= r1 || c0 >= c1)
            return;
        float* target = c + std::size_t(r0) * ldc + c0;
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, r1 - r0, c1 - c0, k, 1.0f,
                    a + std::size_t(r0) * lda, lda, b + std::size_t(c0) * ldb, ldb, beta, target,
                    ldc);
        if (bias)
            addBias(target, r1 - r0, c1 - c0, ldc, bias + c0);
    });
}

void layerNorm(const float* x, int rows, int cols, const float* gamma, const float* beta, float eps,
               float* out, ComputePool& pool)
{
    const int parts = partsFor(double(rows) * cols, std::min(pool.threadCount(), rows));
    const Split split{rows, parts, 1};
    pool.parallelFor(parts, [&](std::size_t part) {
        for (int r = split.begin(int(part)); r < split.end(int(part)); ++r) {
            const float* row = x + std::size_t(r) * cols;
            float* target = out + std::size_t(r) * cols;
            float sum = 0;
            for (int i = 0; i < cols; ++i)
                sum += row[i];
            const float mean = sum / cols;
            float squares = 0;
            for (int i = 0; i < cols; ++i)
                squares += (row[i] - mean) * (row[i] - mean);
            const float scale = 1.0f / std::sqrt(squares / cols + eps);
            for (int i = 0; i < cols; ++i)
                target[i] = (row[i] - mean) * scale * gamma[i] + beta[i];
        }
    });
}

void gelu(float* x, std::size_t count, ComputePool& pool)
{
    const auto parts = std::size_t(partsFor(double(count) / 4, pool.threadCount()));
    pool.parallelFor(parts, [&](std::size_t part) {
        const std::size_t begin = count * part / parts, end = count * (part + 1) / parts;
        geluRange(x + begin, end - begin);
    });
}

void softmaxRows(float* x, int rows, int cols, ComputePool& pool)
{
    const int parts = partsFor(double(rows) * cols, std::min(pool.threadCount(), rows));
    const Split split{rows, parts, 1};
    pool.parallelFor(parts, [&](std::size_t part) {
        for (int r = split.begin(int(part)); r < split.end(int(part)); ++r)
            softmaxRow(x + std::size_t(r) * cols, cols);
    });
}

void conv1d(const float* in, int tIn, int cIn, const float* weight, const float* bias, int cOut,
            int stride, float* out, ComputePool& pool)
{
    // Unfold the three taps of every output step into one row, then one matrix product.
    const int tOut = (tIn - 1) / stride + 1;
    const int width = cIn * 3;
    std::vector<float> columns(std::size_t(tOut) * width);
    const int parts = partsFor(double(tOut) * width / 4, std::min(pool.threadCount(), tOut));
    const Split split{tOut, parts, 1};
    pool.parallelFor(parts, [&](std::size_t part) {
        for (int t = split.begin(int(part)); t < split.end(int(part)); ++t) {
            float* row = columns.data() + std::size_t(t) * width;
            for (int j = 0; j < 3; ++j) {
                const int source = t * stride + j - 1;
                const bool inside = source >= 0 && source < tIn;
                const float* from = in + std::size_t(inside ? source : 0) * cIn;
                for (int c = 0; c < cIn; ++c)
                    row[c * 3 + j] = inside ? from[c] : 0.0f;
            }
        }
    });
    matmulTransposed(columns.data(), tOut, width, width, weight, cOut, width, bias, out, cOut,
                     false, pool);
}

void attention(const float* q, int ldq, const float* k, const float* v, int ldkv, int tq, int tk,
               int heads, int headDim, bool causal, int causalOffset, float* out, ComputePool& pool)
{
    // One task per head and block of queries: scores by one product, softmax in place, then
    // the weighted values by a second product, all in a block-sized scratch buffer.
    // Long blocks make better products; short sequences still get one task per head.
    const int blockRows = tq >= 1024 ? 96 : tq >= 64 ? 32 : tq;
    const int blocks = (tq + blockRows - 1) / blockRows;
    const int width = heads * headDim;
    const float scale = 1.0f / std::sqrt(float(headDim));
    auto task = [&](std::size_t index) {
        const int h = int(index) / blocks;
        const int r0 = (int(index) % blocks) * blockRows;
        const int rowsHere = std::min(blockRows, tq - r0);
        const int visible = causal ? std::min(tk, causalOffset + r0 + rowsHere) : tk;
        thread_local std::vector<float> scores;
        scores.resize(std::size_t(rowsHere) * visible);
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, rowsHere, visible, headDim, scale,
                    q + std::size_t(r0) * ldq + h * headDim, ldq, k + h * headDim, ldkv, 0.0f,
                    scores.data(), visible);
        for (int i = 0; i < rowsHere; ++i) {
            float* row = scores.data() + std::size_t(i) * visible;
            const int allowed = causal ? std::min(visible, causalOffset + r0 + i + 1) : visible;
            std::fill(row + allowed, row + visible, negativeInfinity);
            softmaxRow(row, visible);
        }
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasNoTrans, rowsHere, headDim, visible, 1.0f,
                    scores.data(), visible, v + h * headDim, ldkv, 0.0f,
                    out + std::size_t(r0) * width + h * headDim, width);
    };
    const std::size_t tasks = std::size_t(heads) * blocks;
    if (partsFor(2.0 * tq * tk * width, pool.threadCount()) == 1) {
        for (std::size_t i = 0; i < tasks; ++i)
            task(i);
    } else {
        pool.parallelFor(tasks, task);
    }
}

} // namespace quillon::whisper::kernels
