#pragma once
// "--preview" and "--paste-preview": what the paste would deliver for a session's result. The
// first prints the texts chat and AI applications get and the attachments of a second paste;
// the second builds the real payload on a private pasteboard for a given front application and
// focus key, lists its formats and, unless "--dry-run" is given, puts a copy on the clipboard.

#include "core/Task.h"
#include "diagnostics/pointing/PointingSimRun.h"
#include "diagnostics/support/Arguments.h"

namespace quillon::diagnostics {

// 1 when "session.md" cannot be read, else 0. Touches no pasteboard.
int runPreview(const QString& sessionFolder, const LineSink& print);
// The arguments after the switch: the session folder, optionally a bundle id and a focus key;
// "--dry-run" anywhere. 1 when "session.md" cannot be read, else 0. The copy on the clipboard
// is served until another application takes the clipboard (at the latest after two hours):
// an X11 clipboard's data lives only as long as its owner.
Task<int> runPastePreview(Arguments arguments, LineSink print);

} // namespace quillon::diagnostics
