#pragma once
// For tests that read what a control draws: the desktop asks for reduced motion, so every
// change of a look is immediate instead of animated.

#include "platform/Appearance.h"
#include "platform/sim/SimAppearance.h"

namespace quillon::testing {

struct ReducedMotion
{
    ReducedMotion() { appearance.reducesMotion = true; }
    platform::sim::SimAppearance appearance;
    platform::ScopedFacility<platform::Appearance> use{appearance};
};

} // namespace quillon::testing
