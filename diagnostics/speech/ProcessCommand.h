#pragma once
// "--process FOLDER [--reuse]": the post-processing of a stored session run again, so changes to
// it can be tried on real sessions; "--reuse" keeps the stored transcript.

#include "core/Task.h"
#include "diagnostics/support/Arguments.h"

namespace quillon {

// 1 when the session's events or meta record cannot be read; otherwise 0, also when the
// processing itself fails (it prints why).
Task<int> runProcess(diagnostics::Arguments arguments);

} // namespace quillon
