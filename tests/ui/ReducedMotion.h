#pragma once
// For tests that read what a control draws: the desktop asks for reduced motion, so every
// change of a look is immediate instead of animated.

#include "platform/Appearance.h"
#include "platform/sim/SimAppearance.h"

#include <gtest/gtest.h>

#include <optional>

namespace quillon::testing {

struct ReducedMotion
{
    ReducedMotion() { appearance.reducesMotion = true; }
    platform::sim::SimAppearance appearance;
    platform::ScopedFacility<platform::Appearance> use{appearance};
};

// Runs `body(reduced)` with the desktop's usual motion, then while it asks for reduced motion,
// each under a trace that says which. A fatal failure in the first run ends it there, as it ends
// the test.
template<typename Body> void forEachMotion(Body&& body)
{
    for (const bool reduced : {false, true}) {
        SCOPED_TRACE(reduced ? "reduced motion" : "motion");
        std::optional<ReducedMotion> reducing;
        if (reduced)
            reducing.emplace();
        body(reduced);
        if (::testing::Test::HasFatalFailure())
            return;
    }
}

} // namespace quillon::testing
