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

constexpr int spectrumBins = LogMel::fftSize / 2 + 1;

// Index into the window's samples with reflection at both ends (the edge is not repeated).
long reflect(long index, long length)
{
    if (length == 1)
        return 0;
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
    : melBins_(melBins)
    , window_(fftSize)
    , basis_(std::size_t(2 * spectrumBins) * fftSize)
    , filters_(slaneyMelFilterbank(melBins, fftSize, sampleRate))
{
    for (int j = 0; j < fftSize; ++j)
        window_[j] = static_cast<float>(0.5 - 0.5 * std::cos(2 * std::numbers::pi * j / fftSize));
    for (int k = 0; k < spectrumBins; ++k) {
        for (int j = 0; j < fftSize; ++j) {
            // Reduce k·j first so the angle stays exact for the large products.
            const double angle = 2 * std::numbers::pi * ((long(k) * j) % fftSize) / fftSize;
            basis_[std::size_t(k) * fftSize + j] = static_cast<float>(std::cos(angle));
            basis_[std::size_t(spectrumBins + k) * fftSize + j] =
                static_cast<float>(-std::sin(angle));
        }
    }
}

void LogMel::compute(const float* samples, std::size_t count, std::vector<float>& out,
                     ComputePool& pool) const
{
    const long length = windowSamples;
    const long available = static_cast<long>(std::min<std::size_t>(count, windowSamples));
    auto sampleAt = [&](long index) {
        const long source = reflect(index, length);
        return source < available ? samples[source] : 0.0f;
    };

    std::vector<float> framed(std::size_t(frames) * fftSize);
    pool.parallelFor(std::size_t(pool.threadCount()), [&](std::size_t part) {
        const int begin = int(frames * part / pool.threadCount());
        const int end = int(frames * (part + 1) / pool.threadCount());
        for (int t = begin; t < end; ++t) {
            const long first = long(t) * hopLength - fftSize / 2;
            for (int j = 0; j < fftSize; ++j)
                framed[std::size_t(t) * fftSize + j] = sampleAt(first + j) * window_[j];
        }
    });

    std::vector<float> spectrum(std::size_t(frames) * 2 * spectrumBins);
    kernels::matmulTransposed({.a = {framed.data(), frames, fftSize, fftSize},
                               .b = {basis_.data(), 2 * spectrumBins, fftSize, fftSize},
                               .c = spectrum.data(),
                               .cStride = 2 * spectrumBins},
                              pool);
    std::vector<float> power(std::size_t(frames) * spectrumBins);
    for (int t = 0; t < frames; ++t) {
        const float* row = spectrum.data() + std::size_t(t) * 2 * spectrumBins;
        for (int k = 0; k < spectrumBins; ++k)
            power[std::size_t(t) * spectrumBins + k] =
                row[k] * row[k] + row[spectrumBins + k] * row[spectrumBins + k];
    }

    out.resize(std::size_t(frames) * melBins_);
    kernels::matmulTransposed({.a = {power.data(), frames, spectrumBins, spectrumBins},
                               .b = {filters_.data(), melBins_, spectrumBins, spectrumBins},
                               .c = out.data(),
                               .cStride = melBins_},
                              pool);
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
