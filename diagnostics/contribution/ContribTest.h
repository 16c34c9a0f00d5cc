#pragma once
// "--contrib-test DIR": one session folder of ~/.quillon uploaded for real, as the queue uploads
// it, against the backend the program is pointed at, under the stored contributor id, consent
// and account token. A diagnostic run sees the user's own only with --use-vocabulary; without
// a basis nothing is sent. Prints "upload: <outcome>" (0) or "error: <description>" (1); no
// token and no storage address ever reach the output.

#include "contribution/UploadSession.h"
#include "core/Task.h"

#include <QString>

namespace quillon::diagnostics {

// finished, skipped, deferred, stopped, or refused("reason").
QString uploadOutcomeText(const Contribute::UploadOutcome& outcome);

Task<int> runContribTest(QString folder);

} // namespace quillon::diagnostics
