#pragma once
// "--multi-screen-check": how pointing and clicking on displays other than the recorded one end
// up in a session: capture sizes and names, the numbering of displays that share a name, which
// events a session lists and how their coordinates are converted, and, in a temporary session
// folder, the live shots and the spare ("lit") captures of other displays.

#include "diagnostics/pointing/PointerModeCheck.h"

namespace quillon::diagnostics {

// Makes the temporary session folder's ".screens" and writes the other display's still of the
// fixture click there and the key frame of the result-line cases.
void prepareCheckFolder(const QString& folder);
// The cases in order; those of the temporary folder, prepared as above, write into `folder`.
std::vector<ModeCheckCase> multiScreenCases(const QString& folder);
// Prints every case and the summary; true when every case passed.
bool runMultiScreenCheck(const LineSink& out);

} // namespace quillon::diagnostics
