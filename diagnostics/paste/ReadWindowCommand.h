#pragma once
// "--read-window APP OUTPUT [ocr]": the words another dictation application's window shows
// (or, with "ocr", the words recognised on a screenshot of it), written to a file for the
// vocabulary import's developer. Status 2 without an application raw value and an output file.
// "--ax-dump ID OUTPUT": the accessibility trust and the tree of the running application with
// that desktop-file id or window class. Status 2 without both. Both files hold another
// application's screen text: written whole, for the user alone; a file not written is status 1
// with a line on standard error.

#include "core/Task.h"
#include "diagnostics/support/Arguments.h"
#include "vocabulary/import/VocabImportTypes.h"

namespace quillon::diagnostics {

enum class WindowReading { tree, recognition };

// "trusted: …", then the outcome of the read.
Task<QString> readWindowReport(VocabImport::App app, WindowReading reading);
Task<int> runReadWindow(Arguments arguments);

// "trusted: …", then the dump of the first running application known by the id, or "not
// running".
QString axDumpReport(const QString& applicationId);
Task<int> runAxDump(Arguments arguments);

} // namespace quillon::diagnostics
