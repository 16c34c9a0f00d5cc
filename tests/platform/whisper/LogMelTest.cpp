// The front end against values worked out by hand: a pure tone that falls exactly on a
// frequency bin leaves, through a periodic Hann window, power in that bin and its two
// neighbours only, so its mel values follow from the filter formulas alone.
#include "KernelTesting.h"

#include "platform/whisper/LogMel.h"
#include "platform/whisper/MelFilterbank.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillon::whisper {
namespace {

using testing::kernelPool;

// The Slaney mel scale, written out here apart from the engine's: 200/3 Hz per mel up to
// 1 kHz (15 mel), then logarithmic with 27 mel per factor 6.4.
double melOf(double hertz)
{
    return hertz <= 1000 ? hertz * 3 / 200 : 15 + 27 * std::log(hertz / 1000) / std::log(6.4);
}

double hertzOf(double mel)
{
    return mel <= 15 ? mel * 200 / 3 : 1000 * std::pow(6.4, (mel - 15) / 27);
}

// Weight of filter m at a frequency, with the Slaney area normalisation.
double filterWeight(int m, int melBins, double hertz)
{
    const double step = melOf(8000) / (melBins + 1);
    const double lower = hertzOf(step * m), centre = hertzOf(step * (m + 1)),
                 upper = hertzOf(step * (m + 2));
    double weight = 0;
    if (hertz > lower && hertz <= centre)
        weight = (hertz - lower) / (centre - lower);
    else if (hertz > centre && hertz < upper)
        weight = (upper - hertz) / (upper - centre);
    return weight * 2 / (upper - lower);
}

std::vector<float> tone(double hertz, double amplitude, double seconds)
{
    std::vector<float> samples(std::size_t(seconds * 16000));
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = float(amplitude * std::sin(2 * std::numbers::pi * hertz * double(i) / 16000));
    return samples;
}

TEST(LogMel, PureToneGivesTheComputedMelValues)
{
    for (int melBins : {80, 128}) {
        SCOPED_TRACE(melBins);
        const LogMel front(melBins);
        const int bin = 25; // 1000 Hz: bins are 40 Hz apart
        const double amplitude = 0.5;
        std::vector<float> mel;
        front.compute(tone(bin * 40.0, amplitude, 30).data(), 480000, mel, kernelPool());
        ASSERT_EQ(mel.size(), std::size_t(3000) * melBins);

        // |X| = A·N/4 at the tone's bin and A·N/8 at each neighbour.
        const double centrePower = std::pow(amplitude * 400 / 4, 2);
        const double sidePower = std::pow(amplitude * 400 / 8, 2);
        std::vector<double> expected(melBins);
        for (int m = 0; m < melBins; ++m)
            expected[m] = filterWeight(m, melBins, bin * 40.0) * centrePower +
                          (filterWeight(m, melBins, (bin - 1) * 40.0) +
                           filterWeight(m, melBins, (bin + 1) * 40.0)) *
                              sidePower;
        const double peak = std::log10(*std::max_element(expected.begin(), expected.end()));
        const float* frame = mel.data() + std::size_t(1500) * melBins;
        for (int m = 0; m < melBins; ++m) {
            const double value = std::max(std::log10(std::max(expected[m], 1e-10)), peak - 8);
            EXPECT_NEAR(frame[m], (value + 4) / 4, 2e-3) << "filter " << m;
        }
        EXPECT_NEAR(*std::max_element(mel.begin(), mel.end()), (peak + 4) / 4, 2e-3);
    }
}

TEST(LogMel, FloorLiesEightDecadesBelowTheMaximum)
{
    const LogMel front(80);
    std::vector<float> mel;
    auto samples = tone(440, 0.3, 3);
    front.compute(samples.data(), samples.size(), mel, kernelPool());
    const float highest = *std::max_element(mel.begin(), mel.end());
    const float lowest = *std::min_element(mel.begin(), mel.end());
    EXPECT_NEAR(lowest, highest - 2.0f, 1e-6); // the padded silence sits on the floor
}

TEST(LogMel, SilenceIsFlat)
{
    const LogMel front(128);
    std::vector<float> mel;
    const std::vector<float> silence(16000, 0.0f);
    front.compute(silence.data(), silence.size(), mel, kernelPool());
    for (float value : mel)
        ASSERT_FLOAT_EQ(value, (-10.0f + 4.0f) / 4.0f);
}

TEST(LogMel, AudioIsPaddedOrTrimmedToThirtySeconds)
{
    const LogMel front(80);
    auto samples = tone(700, 0.2, 35);
    std::vector<float> whole, trimmed;
    front.compute(samples.data(), samples.size(), whole, kernelPool());
    front.compute(samples.data(), 480000, trimmed, kernelPool());
    EXPECT_EQ(whole, trimmed);

    std::vector<float> shortAudio(samples.begin(), samples.begin() + 80000), padded, explicitZeros;
    front.compute(shortAudio.data(), shortAudio.size(), padded, kernelPool());
    shortAudio.resize(480000, 0.0f);
    front.compute(shortAudio.data(), shortAudio.size(), explicitZeros, kernelPool());
    EXPECT_EQ(padded, explicitZeros);
}

TEST(MelFilterbank, SlaneyScaleAndFilterShapes)
{
    EXPECT_DOUBLE_EQ(hertzToSlaneyMel(1000), 15.0);
    EXPECT_NEAR(hertzToSlaneyMel(6400), 42.0, 1e-9);
    EXPECT_NEAR(slaneyMelToHertz(hertzToSlaneyMel(3210)), 3210, 1e-9);
    const auto filters = slaneyMelFilterbank(80, 400, 16000);
    ASSERT_EQ(filters.size(), std::size_t(80 * 201));
    for (int m = 0; m < 80; ++m) {
        const float* row = filters.data() + m * 201;
        EXPECT_GT(*std::max_element(row, row + 201), 0.0f) << "filter " << m << " is empty";
        EXPECT_GE(*std::min_element(row, row + 201), 0.0f);
    }
}

} // namespace
} // namespace quillon::whisper
