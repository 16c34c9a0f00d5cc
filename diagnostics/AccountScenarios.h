#pragma once
// "--account-scenarios": the account against the mock backend: the feature switch, the
// signed-out gate, sign-in through the mock, the bearer token and recording id on the speech
// credential and polish, the update and sign-in refusals, the sign-in service down and back, and
// a missing token told apart from an unreadable one.

#include "core/Task.h"

namespace quillon::diagnostics {

Task<int> runAccountScenarios();

} // namespace quillon::diagnostics
