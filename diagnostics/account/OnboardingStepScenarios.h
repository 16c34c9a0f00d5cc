#pragma once
// Cases 9 to 20 of "--account-scenarios": where the onboarding places the sign-in step (after the
// welcome, when an interrupted wizard is called back to it and where it resumes, a visit only
// for signing in) and how stored step numbers of earlier versions are renumbered. They run on a
// model of their own, never on a window, in order (each case starts where the previous one
// left the model), and put every onboarding setting they touch back as they found it.

#include "diagnostics/account/AccountScenarios.h"

#include <vector>

namespace quillon::diagnostics {

std::vector<ScenarioOutcome> onboardingStepCases();

} // namespace quillon::diagnostics
