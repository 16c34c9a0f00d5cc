#include "bench/WhisperLimits.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/LogMel.h"
#include "platform/whisper/ModelConfig.h"

#include <dnnl.h>
#include <immintrin.h>
#include <omp.h>

#include <algorithm>
#include <chrono>
#include <vector>

namespace quillon::whisper {

namespace {

struct Product
{
    int m, n, k;
    bool transposeB;
    double count; // how many of them one encoder pass runs
    bool attention;
};

double seconds(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The eight lanes' sums and the values past them.
double finishSum(const float (&lanes)[8], const float* at, const float* end)
{
    double sum = 0;
    for (float lane : lanes)
        sum += lane;
    for (; at < end; ++at)
        sum += *at;
    return sum;
}

// Reads [begin, end) as fast as the core can: 32-byte loads into four independent sums, so that
// neither the width of the default build's vectors nor the latency of one chain of additions
// holds the reading back. Processors without AVX2 read with the compiler's loop.
[[gnu::target("avx2")]] double sumWithVectors(const float* begin, const float* end)
{
    __m256 sums[4] = {_mm256_setzero_ps(), _mm256_setzero_ps(), _mm256_setzero_ps(),
                      _mm256_setzero_ps()};
    const float* at = begin;
    for (; at + 32 <= end; at += 32)
        for (int lane = 0; lane < 4; ++lane)
            sums[lane] = _mm256_add_ps(sums[lane], _mm256_loadu_ps(at + 8 * lane));
    float lanes[8];
    _mm256_storeu_ps(lanes, _mm256_add_ps(_mm256_add_ps(sums[0], sums[1]),
                                          _mm256_add_ps(sums[2], sums[3])));
    return finishSum(lanes, at, end);
}

double sumPlainly(const float* begin, const float* end)
{
    float lanes[8] = {};
    const float* at = begin;
    for (; at + 8 <= end; at += 8)
        for (int lane = 0; lane < 8; ++lane)
            lanes[lane] += at[lane];
    return finishSum(lanes, at, end);
}

constexpr int kProbeRepeats = 5;

// The best of a few runs after one to warm up.
template<typename Once> double bestTime(const Once& once)
{
    once();
    double best = 1e30;
    for (int repeat = 0; repeat < kProbeRepeats; ++repeat) {
        const auto start = std::chrono::steady_clock::now();
        once();
        best = std::min(best, seconds(start));
    }
    return best;
}

// Rows [begin, end) of C = A · op(B).
void productRows(const Product& product, const std::vector<float>& a, const std::vector<float>& b,
                 std::vector<float>& c, int begin, int end)
{
    dnnl_sgemm('N', product.transposeB ? 'T' : 'N', end - begin, product.n, product.k, 1.0f,
               a.data() + std::size_t(begin) * product.k, product.k, b.data(),
               product.transposeB ? product.k : product.n, 0.0f,
               c.data() + std::size_t(begin) * product.n, product.n);
}

// The faster of two ways to run the product on `threads`: oneDNN's own OpenMP team, and row
// blocks on the pool's threads each with one oneDNN thread (the engine's way). Either alone can
// read low on a busy machine, and a probe below the engine makes its ratio look met.
double timeProduct(const Product& product, int threads, ComputePool& pool)
{
    std::vector<float> a(std::size_t(product.m) * product.k, 0.5f);
    std::vector<float> b(std::size_t(product.n) * product.k, 0.25f);
    std::vector<float> c(std::size_t(product.m) * product.n);
    omp_set_num_threads(threads);
    const double team = bestTime([&] { productRows(product, a, b, c, 0, product.m); });
    omp_set_num_threads(1);
    const int parts = std::min(pool.threadCount(), product.m);
    const double blocks = bestTime([&] {
        pool.parallelFor(std::size_t(parts), [&](std::size_t part) {
            omp_set_num_threads(1);
            productRows(product, a, b, c, int(product.m * part / parts),
                        int(product.m * (part + 1) / parts));
        });
    });
    return std::min(team, blocks);
}

} // namespace

SgemmThroughput measureSgemmGflops(const ModelConfig& config, ComputePool& pool)
{
    const int threads = pool.threadCount();
    const int steps = config.audioPositions, width = config.width;
    const int headDim = width / config.encoderHeads;
    const double layers = config.encoderLayers, heads = config.encoderHeads;
    const Product products[] = {
        {LogMel::kFrames, width, 3 * config.melBins, true, 1, false},
        {steps, width, 3 * width, true, 1, false},
        {steps, width, width, true, 4 * layers, false},
        {steps, config.encoderFeedForward, width, true, layers, false},
        {steps, width, config.encoderFeedForward, true, layers, false},
        {steps, steps, headDim, true, layers * heads, true},
        {steps, headDim, steps, false, layers * heads, true},
    };
    double flops = 0, time = 0, denseFlops = 0, denseTime = 0;
    for (const Product& product : products) {
        const double productFlops = product.count * 2.0 * product.m * product.n * product.k;
        const double productTime = product.count * timeProduct(product, threads, pool);
        flops += productFlops;
        time += productTime;
        if (!product.attention) {
            denseFlops += productFlops;
            denseTime += productTime;
        }
    }
    return {flops / time / 1e9, denseFlops / denseTime / 1e9};
}

ReadBandwidth::ReadBandwidth(ComputePool& pool)
    : m_pool(pool)
    , m_buffer(std::size_t(256) << 20, 1.0f) // 1 GiB of floats
    , m_sums(std::size_t(pool.threadCount()))
{
}

double ReadBandwidth::measure()
{
    const std::size_t count = m_buffer.size();
    const int parts = m_pool.threadCount();
    static const bool vectors = __builtin_cpu_supports("avx2");
    const auto start = std::chrono::steady_clock::now();
    m_pool.parallelFor(std::size_t(parts), [&](std::size_t part) {
        const float* begin = m_buffer.data() + count * part / parts;
        const float* end = m_buffer.data() + count * (part + 1) / parts;
        m_sums[part] = vectors ? sumWithVectors(begin, end) : sumPlainly(begin, end);
    });
    const double elapsed = seconds(start);
    volatile double keep = m_sums[0];
    (void)keep;
    return double(count) * sizeof(float) / elapsed;
}

double ReadBandwidth::best()
{
    double best = 0;
    for (int repeat = 0; repeat < kProbeRepeats; ++repeat)
        best = std::max(best, measure());
    return best;
}

} // namespace quillon::whisper
