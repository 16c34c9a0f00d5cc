#pragma once
// The settings of a user who reached the onboarding's dictate step with accessibility granted;
// signed out, the account would refuse the start, so it is switched off.

namespace quillon::testing {

inline constexpr char kPracticeStepSettings[] =
    R"({"featureAccount": false, "onboardingDone": false, "onboardingStep": 6,
        "onboardingStepV2": true, "onboardingStepV3": true, "onboardingStepV4": true,
        "onboardingStepV5": true, "onboardingStepV6": true})";

} // namespace quillon::testing
