#include "platform/whisper/LinearKernels.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Kernels.h"
#include "platform/whisper/WorkSplit.h"

#include <cblas.h>
#include <immintrin.h>

#include <algorithm>
#include <vector>

namespace quillon::whisper::kernels {

namespace {

// Output rows handed to one piece of parallel work, at least.
constexpr int kRowGranule = 16;
// Weight rows widened at once for the dense product: a panel of k floats each.
constexpr int kPanelRows = 64;
bool processorHasHalfVectors()
{
    static const bool has = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
                            __builtin_cpu_supports("f16c");
    return has;
}

float widen(TensorType type, std::uint16_t bits)
{
    return type == TensorType::F16 ? widenHalf(bits) : widenBFloat(bits);
}

// ---- scalar twins ----

void dotsScalar(const float* a, int m, int lda, const std::uint16_t* w, int k, TensorType type,
                float* out)
{
    for (int i = 0; i < m; ++i)
        out[i] = 0;
    for (int j = 0; j < k; ++j) {
        const float weight = widen(type, w[j]);
        for (int i = 0; i < m; ++i)
            out[i] += a[std::size_t(i) * lda + j] * weight;
    }
}

void widenScalar(const std::uint16_t* w, std::size_t count, TensorType type, float* out)
{
    for (std::size_t i = 0; i < count; ++i)
        out[i] = widen(type, w[i]);
}

// ---- AVX2 with F16C ----

template<TensorType type>
[[gnu::target("avx2,fma,f16c")]] inline __m256 load8(const std::uint16_t* w)
{
    const __m128i bits = _mm_loadu_si128(reinterpret_cast<const __m128i*>(w));
    if constexpr (type == TensorType::F16)
        return _mm256_cvtph_ps(bits);
    else
        return _mm256_castsi256_ps(_mm256_slli_epi32(_mm256_cvtepu16_epi32(bits), 16));
}

[[gnu::target("avx2,fma,f16c")]] inline float horizontalSum(__m256 v)
{
    const __m128 sum4 = _mm_add_ps(_mm256_castps256_ps128(v), _mm256_extractf128_ps(v, 1));
    const __m128 sum2 = _mm_add_ps(sum4, _mm_movehl_ps(sum4, sum4));
    return _mm_cvtss_f32(_mm_add_ss(sum2, _mm_movehdup_ps(sum2)));
}

// The M activation rows against one weight row: each weight is widened once for all of them.
template<TensorType type, int M>
[[gnu::target("avx2,fma,f16c")]] void dotsVector(const float* a, int lda, const std::uint16_t* w,
                                                 int k, float* out)
{
    // One row alone has no other rows to hide the adds' latency behind: two chains.
    constexpr int chains = M == 1 ? 2 : 1;
    __m256 sums[M][chains];
    for (int i = 0; i < M; ++i)
        for (int c = 0; c < chains; ++c)
            sums[i][c] = _mm256_setzero_ps();
    int j = 0;
    for (; j + 8 * chains <= k; j += 8 * chains) {
        for (int c = 0; c < chains; ++c) {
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
        for (int c = 1; c < chains; ++c)
            total = _mm256_add_ps(total, sums[i][c]);
        out[i] = horizontalSum(total);
    }
    for (; j < k; ++j) {
        const float weight = widen(type, w[j]);
        for (int i = 0; i < M; ++i)
            out[i] += a[std::size_t(i) * lda + j] * weight;
    }
}

template<TensorType type>
void dotsVectorFor(int m, const float* a, int lda, const std::uint16_t* w, int k, float* out)
{
    switch (m) {
    case 1:
        return dotsVector<type, 1>(a, lda, w, k, out);
    case 2:
        return dotsVector<type, 2>(a, lda, w, k, out);
    case 3:
        return dotsVector<type, 3>(a, lda, w, k, out);
    case 4:
        return dotsVector<type, 4>(a, lda, w, k, out);
    case 5:
        return dotsVector<type, 5>(a, lda, w, k, out);
    case 6:
        return dotsVector<type, 6>(a, lda, w, k, out);
    case 7:
        return dotsVector<type, 7>(a, lda, w, k, out);
    default:
        return dotsVector<type, 8>(a, lda, w, k, out);
    }
}

template<TensorType type>
[[gnu::target("avx2,fma,f16c")]] void widenVector(const std::uint16_t* w, std::size_t count,
                                                  float* out)
{
    std::size_t i = 0;
    for (; i + 8 <= count; i += 8)
        _mm256_storeu_ps(out + i, load8<type>(w + i));
    for (; i < count; ++i)
        out[i] = widen(type, w[i]);
}

// ---- the two ways of a half-precision product ----

void dots(Instructions instructions, const float* a, int m, int lda, const WeightMatrix& w, int row,
          float* out)
{
    const std::uint16_t* weights = w.halves() + std::size_t(row) * w.cols;
    if (instructions == Instructions::scalar || !processorHasHalfVectors())
        return dotsScalar(a, m, lda, weights, w.cols, w.type, out);
    if (w.type == TensorType::F16)
        return dotsVectorFor<TensorType::F16>(m, a, lda, weights, w.cols, out);
    return dotsVectorFor<TensorType::BF16>(m, a, lda, weights, w.cols, out);
}

void widenRows(Instructions instructions, const WeightMatrix& w, int first, int count, float* out)
{
    const std::uint16_t* weights = w.halves() + std::size_t(first) * w.cols;
    const std::size_t elements = std::size_t(count) * w.cols;
    if (instructions == Instructions::scalar || !processorHasHalfVectors())
        return widenScalar(weights, elements, w.type, out);
    if (w.type == TensorType::F16)
        return widenVector<TensorType::F16>(weights, elements, out);
    return widenVector<TensorType::BF16>(weights, elements, out);
}

void store(float* c, int ldc, int m, int column, const float* values, const float* bias,
           Product product)
{
    const float add = bias ? bias[column] : 0.0f;
    for (int i = 0; i < m; ++i) {
        float& target = c[std::size_t(i) * ldc + column];
        target = (product == Product::accumulate ? target : 0.0f) + values[i] + add;
    }
}

// Few activation rows: one pass over each weight row for all of them, split over output rows.
void linearFewRows(const float* a, int m, int lda, const WeightMatrix& w, const float* bias,
                   float* c, int ldc, Product product, ComputePool& pool, Instructions instructions)
{
    const int n = w.rows;
    const int parts =
        partsFor(double(m) * n * w.cols, std::min(pool.threadCount() * 2, n / kRowGranule));
    const Split split{n, parts, kRowGranule};
    pool.parallelFor(parts, [&](std::size_t part) {
        float values[kRowsPerWeightPass];
        for (int row = split.begin(int(part)); row < split.end(int(part)); ++row) {
            dots(instructions, a, m, lda, w, row, values);
            store(c, ldc, m, row, values, bias, product);
        }
    });
}

// Many activation rows: each piece widens its panels of weight rows and multiplies them densely.
void linearManyRows(const float* a, int m, int lda, const WeightMatrix& w, const float* bias,
                    float* c, int ldc, Product product, ComputePool& pool,
                    Instructions instructions)
{
    const int n = w.rows;
    const int k = w.cols;
    const int panels = (n + kPanelRows - 1) / kPanelRows;
    // Rows of A split only as far as needed to give every thread a few pieces.
    const int wanted = 4 * pool.threadCount();
    const int rowParts = std::clamp(wanted / panels, 1, std::max(1, m / 64));
    const float beta = product == Product::accumulate ? 1.0f : 0.0f;
    pool.parallelFor(std::size_t(panels) * rowParts, [&](std::size_t piece) {
        const int panel = int(piece) / rowParts;
        const int rowPart = int(piece) % rowParts;
        const int c0 = panel * kPanelRows, c1 = std::min(n, c0 + kPanelRows);
        const int r0 = int(long(m) * rowPart / rowParts),
                  r1 = int(long(m) * (rowPart + 1) / rowParts);
        if (r0 >= r1)
            return;
        thread_local std::vector<float> widened;
        widened.resize(std::size_t(kPanelRows) * k);
        widenRows(instructions, w, c0, c1 - c0, widened.data());
        float* target = c + std::size_t(r0) * ldc + c0;
        cblas_sgemm(CblasRowMajor, CblasNoTrans, CblasTrans, r1 - r0, c1 - c0, k, 1.0f,
                    a + std::size_t(r0) * lda, lda, widened.data(), k, beta, target, ldc);
        if (bias)
            for (int i = r0; i < r1; ++i)
                for (int j = c0; j < c1; ++j)
                    c[std::size_t(i) * ldc + j] += bias[j];
    });
}

} // namespace

void linear(const float* a, int m, int lda, const WeightMatrix& w, const float* bias, float* c,
            int ldc, Product product, ComputePool& pool, Instructions instructions)
{
    if (m <= 0 || w.rows <= 0)
        return;
    if (w.type == TensorType::F32) {
        matmulTransposed(a, m, w.cols, lda, w.floats(), w.rows, w.cols, bias, c, ldc,
                         product == Product::accumulate, pool);
        return;
    }
    if (m <= 2 * kRowsPerWeightPass) {
        for (int first = 0; first < m; first += kRowsPerWeightPass)
            linearFewRows(a + std::size_t(first) * lda, std::min(kRowsPerWeightPass, m - first),
                          lda, w, bias, c + std::size_t(first) * ldc, ldc, product, pool,
                          instructions);
        return;
    }
    linearManyRows(a, m, lda, w, bias, c, ldc, product, pool, instructions);
}

} // namespace quillon::whisper::kernels
