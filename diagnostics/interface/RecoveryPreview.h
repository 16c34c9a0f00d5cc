#pragma once
// "--recover-preview PREFIX FOLDER": the notices that recover a dictation drawn into images:
// PREFIX-pill.png holds the cancelled-recording notice and the missed-paste notice docked at the
// bottom and the first again docked at the side; PREFIX-card.png the result card of the session
// in FOLDER (without rows when its "session.md" is missing or empty); PREFIX-detail.png its
// history detail, when FOLDER is a history item. The windows are drawn after 1.5 s to lay out.
// Prints "ok PREFIX"; status 2 without both arguments, 1 with a line on standard error when an
// image was not written.

#include "core/Task.h"
#include "diagnostics/support/Arguments.h"

#include <QImage>

namespace quillon::diagnostics {

// The three notice pills on the previews' gradient, at scale 2.
QImage renderRecoveryPills();

Task<int> runRecoveryPreview(Arguments arguments);

} // namespace quillon::diagnostics
