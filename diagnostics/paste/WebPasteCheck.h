#pragma once
// "--web-paste-check": the rules by which a finished result is shaped for the application in
// front, without any other application and without the user's pasteboard: the target a front
// application and its focus key get, what the pasteboard holds, the per-site memory of image
// pastes, the paste-domain lists and reports, the notes of the web and AI versions, and the
// web step sequences with their verdicts. Private pasteboards and temporary store files only.

#include "core/StandardOutput.h"

#include <functional>

#include <QString>

#include <optional>
#include <vector>

namespace quillon::diagnostics {

struct WebPasteOutcome
{
    QString label;
    // The printed value; none for the bare line that ends a run early.
    std::optional<QString> actual;
    bool passed = false;
    // The printed line: "✓ label → actual" (or "✗ …"); a bare failure line has no actual.
    QString line() const;
};

// Every case in its order; a missing web version ends the run with one failing line.
std::vector<WebPasteOutcome> runWebPasteCases();
using LineSink = std::function<void(const QString& line)>;

// How a session's result reads in the web versions (four blocks); nothing when "session.md"
// cannot be read.
void printWebVersions(const QString& sessionFolder, const LineSink& print);
// The command: the cases' lines, then the session's web versions when a folder is given.
// 0 when every case held, else 1.
int runWebPasteCheck(const std::optional<QString>& sessionFolder);

} // namespace quillon::diagnostics
