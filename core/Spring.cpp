#include "core/Spring.h"

#include <cmath>

namespace quillon {

namespace {

// π to the fifteen places the motions were tuned with.
constexpr double kPi = 3.14159265358979;
// Settled once the swing stays within this share of the way.
constexpr double kRest = 0.001;

} // namespace

double Spring::settleTime() const
{
    const double stiffness = 2 * kPi / response;
    const double envelope = damping < 1 ? 1 / std::sqrt(1 - damping * damping) : 1;
    return std::log(envelope / kRest) / (damping * stiffness);
}

double Spring::progress(double age) const
{
    if (age >= settleTime())
        return 1;
    if (age <= 0)
        return 0;
    const double natural = 2 * kPi / response;
    const double decay = std::exp(-damping * natural * age);
    if (damping >= 1)
        return 1 - decay * (1 + natural * age);
    const double swing = natural * std::sqrt(1 - damping * damping);
    return 1 - decay * (std::cos(swing * age) + damping * natural / swing * std::sin(swing * age));
}

} // namespace quillon
