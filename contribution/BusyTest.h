#pragma once
// Whether a dictation is under way: uploads never run beside one. The application installs its
// test at launch; it is asked on the main executor, and no answer within a second counts as
// busy. Until one is installed nothing is busy.

#include "core/Task.h"

#include <functional>

namespace quillon::Contribute {

inline constexpr double kBusyAnswerSeconds = 1.0;

// Main executor. The test is evaluated there.
void installBusyTest(std::function<bool()> isBusy);
// The environment's test asked directly, else the installed one on the main executor.
Task<bool> dictationBusy();

} // namespace quillon::Contribute
