#pragma once
// "--vocab-import-preview OUT START [home|dark|real]": the import sheet, started as START says
// ("open:APP", "text", "paste:TEXT", "file:PATH", "guide:APP[:TEXT]", "guide-read:APP",
// "guide-preview:APP"; anything else the sources), drawn after it had 2.5 s to scan and read,
// at twice its 540 × 620 size, into a PNG. A third argument other than "dark" and "real" is the
// home folder the sheet looks in, a fixture; "dark" anywhere selects the dark appearance. Status
// 2 without OUT and START; 1, with a line on standard error, when no image was written.

#include "core/Task.h"
#include "diagnostics/support/Arguments.h"
#include "ui/dictionary/VocabImportSheet.h"

namespace quillon::diagnostics {

struct SheetPreviewRequest
{
    QString output;
    ui::vocab_import::PreviewStart start;
    std::optional<QString> home;
    bool dark = false;
};
SheetPreviewRequest sheetPreviewRequest(const Arguments& arguments);

Task<int> runVocabImportPreview(Arguments arguments);

} // namespace quillon::diagnostics
