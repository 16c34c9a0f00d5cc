#include "onboarding/MeterLevel.h"

#include <algorithm>
#include <cmath>

namespace quillon::onboarding {

namespace {

constexpr double kMeanSquareBias = 1e-12; // keeps log10 finite for digital silence

} // namespace

double MeterLevel::read(std::span<const float> samples)
{
    float sum = 0; // single precision, as the tap accumulates
    for (const float sample : samples)
        sum += sample * sample;
    const double meanSquare =
        samples.empty() ? kMeanSquareBias : double(sum) / double(samples.size()) + kMeanSquareBias;
    const double db = 10 * std::log10(meanSquare);
    m_floor = std::min((m_first ? db : m_floor) + kFloorCreepDb, db);
    m_first = false;
    if (db < kSilenceDb)
        return 0;
    return std::clamp((db - m_floor - kZeroAboveFloorDb) / kRangeDb, 0.0, 1.0);
}

} // namespace quillon::onboarding
