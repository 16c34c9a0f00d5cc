#pragma once
// "--transcribe FILE [WORDS...]" and "--local-stream FILE [PACE] [--json PATH]": the on-device
// recognisers run on a file, with what came back and how fast on standard output.

#include "core/Task.h"
#include "diagnostics/support/Arguments.h"

namespace quillon::diagnostics {

// Coroutines take their arguments by value: the frame keeps its own copy.
Task<int> runTranscribe(Arguments arguments);
Task<int> runLocalStream(Arguments arguments);

} // namespace quillon::diagnostics
