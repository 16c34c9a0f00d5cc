/*
 * Turns one window of samples into normalised log-mel values with two dense matrix products, the
 * Fourier transform being one of them, rather than an FFT. The constructor builds the window, the
 * Fourier basis and the mel filters once, and compute() only reads them. There the samples are
 * framed in parallel, multiplied by the basis, squared into power, multiplied by the filters and
 * put on the log scale, each stage filling a matrix with one row per frame for the next.
 */
#include "platform/whisper/LogMel.h"

#include "platform/whisper/ComputePool.h"
#include "platform/whisper/Kernels.h"
#include "platform/whisper/MelFilterbank.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quillon::whisper {

namespace {

// A real signal's spectrum mirrors itself above the middle, so 400 points leave 201 distinct bins,
// from 0 Hz to 8000 Hz.
constexpr int kSpectrumBins = LogMel::kFftSize / 2 + 1;

// Index into the window's samples with reflection at both ends (the edge is not repeated).
long reflect(long index, long length)
{
    // With a single sample the loop below would flip between 1 and -1 for ever.
    if (length == 1)
        return 0;
    // Repeats because an index far outside can overshoot the other end. With length 5, -2 becomes
    // 2 and 6 becomes 8 - 6 = 2.
    while (index < 0 || index >= length) {
        if (index < 0)
            index = -index;
        if (index >= length)
            index = 2 * (length - 1) - index;
    }
    return index;
}

} // namespace

LogMel::LogMel(int melBins)
    : m_melBins(melBins)
    , m_window(kFftSize)
    , m_basis(std::size_t(2 * kSpectrumBins) * kFftSize)
    , m_filters(slaneyMelFilterbank(melBins, kFftSize, kSampleRate))
{
    for (int j = 0; j < kFftSize; ++j)
        m_window[j] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * j / kFftSize));
    for (int k = 0; k < kSpectrumBins; ++k) {
        for (int j = 0; j < kFftSize; ++j) {
            // Reduce k·j first so the angle stays exact for the large products.
            const double angle = 2 * std::numbers::pi * ((long(k) * j) % kFftSize) / kFftSize;
            m_basis[std::size_t(k) * kFftSize + j] = static_cast<float>(std::cos(angle));
            // The sine's sign has no effect on the result, since compute() squares both parts.
            m_basis[std::size_t(kSpectrumBins + k) * kFftSize + j] =
                static_cast<float>(-std::sin(angle));
        }
    }
}

void LogMel::compute(const float* samples, std::size_t count, std::vector<float>& out,
                     ComputePool& pool) const
{
    const long length = kWindowSamples;
    const long available = static_cast<long>(std::min<std::size_t>(count, kWindowSamples));
    // Reflection spans the full window, not the samples given, so a short clip is followed by
    // zeros and the right edge mirrors that padding.
    auto sampleAt = [&](long index) {
        const long source = reflect(index, length);
        return source < available ? samples[source] : 0.0f;
    };

    std::vector<float> framed(std::size_t(kFrames) * kFftSize);
    // Read once: the pool's width may change while the pieces run.
    const int parts = pool.threadCount();
    // The pieces abut without gap or overlap, so each row has one writer. With 7 parts the first
    // takes frames 0 to 427 and the second starts at 428.
    pool.parallelFor(std::size_t(parts), [&](std::size_t part) {
        const int begin = int(kFrames * part / parts);
        const int end = int(kFrames * (part + 1) / parts);
        for (int t = begin; t < end; ++t) {
            // Frame 0 starts at -200 and frame 2999 ends at 480039, so both ends of the window
            // need the reflection.
            const long first = long(t) * kHopLength - kFftSize / 2;
            for (int j = 0; j < kFftSize; ++j)
                framed[std::size_t(t) * kFftSize + j] = sampleAt(first + j) * m_window[j];
        }
    });

    std::vector<float> spectrum(std::size_t(kFrames) * 2 * kSpectrumBins);
    kernels::matmulTransposed({.a = {framed.data(), kFrames, kFftSize, kFftSize},
                               .b = {m_basis.data(), 2 * kSpectrumBins, kFftSize, kFftSize},
                               .c = spectrum.data(),
                               .cStride = 2 * kSpectrumBins},
                              pool);
    std::vector<float> power(std::size_t(kFrames) * kSpectrumBins);
    for (int t = 0; t < kFrames; ++t) {
        const float* row = spectrum.data() + std::size_t(t) * 2 * kSpectrumBins;
        for (int k = 0; k < kSpectrumBins; ++k)
            power[std::size_t(t) * kSpectrumBins + k] =
                row[k] * row[k] + row[kSpectrumBins + k] * row[kSpectrumBins + k];
    }

    out.resize(std::size_t(kFrames) * m_melBins);
    kernels::matmulTransposed({.a = {power.data(), kFrames, kSpectrumBins, kSpectrumBins},
                               .b = {m_filters.data(), m_melBins, kSpectrumBins, kSpectrumBins},
                               .c = out.data(),
                               .cStride = m_melBins},
                              pool);
    // The floor depends on the maximum of the whole window, so this pass must finish before the
    // next begins. Silence gives -10 everywhere, which becomes -1.5.
    float highest = -std::numeric_limits<float>::infinity();
    for (float& value : out) {
        value = std::log10(std::max(value, 1e-10f));
        highest = std::max(highest, value);
    }
    const float floor = highest - 8.0f;
    for (float& value : out)
        value = (std::max(value, floor) + 4.0f) / 4.0f;
}

} // namespace quillon::whisper
