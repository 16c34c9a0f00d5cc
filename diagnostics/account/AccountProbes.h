#pragma once
// The requests the backend may refuse for an account, as the account checks send them, and the
// cloud gate's name as they print it.

#include "core/Task.h"
#include "services/Backend.h"
#include "services/CloudGateBlock.h"
#include "text/TranscriptPolisher.h"

#include <QString>

#include <optional>

namespace quillon::diagnostics {

// "api/polish" with one sentence "hi", no screen text or languages, 8 s, the stored token: the
// backend client's failure, none when it passed; a 200 without exactly one text counts as a bad
// answer.
Task<std::optional<Backend::Failure>> probePolish();
QString blockName(CloudGate::Block block);
// Polishes one English sentence (0 s to 1 s, model "x") with no screen text, tone or note.
Task<TranscriptPolisher::Polished> polishOneSentence(QString text);

} // namespace quillon::diagnostics
