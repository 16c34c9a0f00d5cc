/*
 * Builds the filter matrix by spacing band edges evenly in mel, converting them back to hertz, and
 * sampling one triangle per band at the FFT bin frequencies. The two conversions are inverses of
 * each other and share the constants below.
 */
#include "platform/whisper/MelFilterbank.h"

#include <algorithm>
#include <cmath>

namespace quillon::whisper {

namespace {

constexpr double kLinearStepHertz = 200.0 / 3.0;
constexpr double kLogarithmicStartHertz = 1000.0;
// This is 15 mel, where both branches meet: the logarithm is zero at 1000 Hz. From there 27 mel
// cover a factor of 6.4, so 6400 Hz is 42 mel.
constexpr double kLogarithmicStartMel = kLogarithmicStartHertz / kLinearStepHertz;
const double kLogarithmicStep = std::log(6.4) / 27.0;

} // namespace

double hertzToSlaneyMel(double hertz)
{
    if (hertz < kLogarithmicStartHertz)
        return hertz / kLinearStepHertz;
    return kLogarithmicStartMel + std::log(hertz / kLogarithmicStartHertz) / kLogarithmicStep;
}

double slaneyMelToHertz(double mel)
{
    if (mel < kLogarithmicStartMel)
        return mel * kLinearStepHertz;
    return kLogarithmicStartHertz * std::exp(kLogarithmicStep * (mel - kLogarithmicStartMel));
}

std::vector<float> slaneyMelFilterbank(int melBins, int fftSize, int sampleRate)
{
    const int bins = fftSize / 2 + 1;
    const double topMel = hertzToSlaneyMel(sampleRate / 2.0);
    // Neighbouring filters share edges: filter m rises from edge m to its peak at m + 1 and falls
    // to m + 2, hence two more edges than filters.
    std::vector<double> edges(melBins + 2);
    for (int i = 0; i < melBins + 2; ++i)
        edges[i] = slaneyMelToHertz(topMel * i / (melBins + 1));

    std::vector<float> filters(std::size_t(melBins) * bins);
    for (int m = 0; m < melBins; ++m) {
        const double lower = edges[m], centre = edges[m + 1], upper = edges[m + 2];
        const double area = 2.0 / (upper - lower);
        for (int b = 0; b < bins; ++b) {
            const double hertz = double(b) * sampleRate / fftSize;
            const double rising = (hertz - lower) / (centre - lower);
            const double falling = (upper - hertz) / (upper - centre);
            // The lower slope forms the triangle, and the clamp removes the negative values
            // outside it. With edges 100, 200 and 300 Hz, a bin at 150 Hz gets min(0.5, 1.5) ×
            // 0.01 = 0.005.
            filters[std::size_t(m) * bins + b] =
                static_cast<float>(std::max(0.0, std::min(rising, falling)) * area);
        }
    }
    return filters;
}

} // namespace quillon::whisper
