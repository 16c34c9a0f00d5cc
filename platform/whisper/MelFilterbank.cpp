#include "platform/whisper/MelFilterbank.h"

#include <algorithm>
#include <cmath>

namespace quillon::whisper {

namespace {

constexpr double linearStepHertz = 200.0 / 3.0;
constexpr double logarithmicStartHertz = 1000.0;
constexpr double logarithmicStartMel = logarithmicStartHertz / linearStepHertz;
const double logarithmicStep = std::log(6.4) / 27.0;

} // namespace

double hertzToSlaneyMel(double hertz)
{
    if (hertz < logarithmicStartHertz)
        return hertz / linearStepHertz;
    return logarithmicStartMel + std::log(hertz / logarithmicStartHertz) / logarithmicStep;
}

double slaneyMelToHertz(double mel)
{
    if (mel < logarithmicStartMel)
        return mel * linearStepHertz;
    return logarithmicStartHertz * std::exp(logarithmicStep * (mel - logarithmicStartMel));
}

std::vector<float> slaneyMelFilterbank(int melBins, int fftSize, int sampleRate)
{
    const int bins = fftSize / 2 + 1;
    const double topMel = hertzToSlaneyMel(sampleRate / 2.0);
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
            filters[std::size_t(m) * bins + b] =
                static_cast<float>(std::max(0.0, std::min(rising, falling)) * area);
        }
    }
    return filters;
}

} // namespace quillon::whisper
