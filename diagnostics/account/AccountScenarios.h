#pragma once
// "--account-scenarios": the account against the mock backend: the feature switch, the
// signed-out gate, sign-in through the mock, the bearer token and recording id on the speech
// credential and polish, the update and sign-in refusals, the onboarding's steps around the
// sign-in, the sign-in service down and back, and
// a missing token told apart from an unreadable one, and how a session folder whose
// transcription failed is judged.

#include "core/Task.h"

#include <QString>

#include <vector>

namespace quillon::diagnostics {

Task<int> runAccountScenarios();

struct ScenarioOutcome
{
    bool held = false;
    QString label;
};

// Cases 25 to 28, in a folder of their own under the private temporary root, named with the
// suffix and removed afterwards.
std::vector<ScenarioOutcome> failedTranscriptionCases(const QString& suffix);

} // namespace quillon::diagnostics
