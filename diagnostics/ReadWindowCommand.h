#pragma once
// "--read-window APP OUTPUT [ocr]": the words another dictation application's window shows
// (or, with "ocr", the words recognised on a screenshot of it), written to a file for the
// vocabulary import's developer. Status 2 without an application raw value and an output file.

#include "core/Task.h"
#include "diagnostics/Arguments.h"
#include "vocabulary/import/VocabImportTypes.h"

namespace quillon::diagnostics {

enum class WindowReading { tree, recognition };

// "trusted: …", then the outcome of the read.
Task<QString> readWindowReport(VocabImport::App app, WindowReading reading);
Task<int> runReadWindow(Arguments arguments);

} // namespace quillon::diagnostics
