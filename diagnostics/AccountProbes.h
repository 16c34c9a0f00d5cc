#pragma once
// The requests the backend may refuse for an account, as the account checks send them, and the
// cloud gate's name as they print it.

#include "core/Task.h"
#include "services/CloudGateBlock.h"

#include <QString>

namespace quillon::diagnostics {

// "api/polish" with one sentence "hi", no screen text or languages, 8 s, the stored token. Throws
// the backend client's failures; a 200 without exactly one text counts as a bad answer.
Task<void> probePolish();
QString blockName(CloudGate::Block block);
// Whether the next recording may use the cloud recogniser: the mode is "cloud" and the gate is
// open. A stand-in until the cloud transcriber's own accessor lands.
bool standInCloudAllowed();

} // namespace quillon::diagnostics
