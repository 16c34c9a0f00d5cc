#pragma once
// "--transcribe FILE [WORDS...]" and "--local-stream FILE [PACE] [--json PATH]": the on-device
// recognisers run on a file, with what came back and how fast on standard output.

#include "core/Task.h"

namespace quillon::diagnostics {

Task<int> runTranscribe();
Task<int> runLocalStream();

} // namespace quillon::diagnostics
