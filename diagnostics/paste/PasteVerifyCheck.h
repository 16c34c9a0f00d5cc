#pragma once
// "--paste-verify-check": the rules of the paste check and of the pasteboard handling around a
// paste that they rely on, as fixed cases on controllers of its own bound to a private
// pasteboard (the user's clipboard is never touched) and a temporary folder for the
// ".diag.json" cases. One line per case, then "全部通过" or "有没通过的".

#include <QString>

#include <vector>

namespace quillon::diagnostics {

struct VerifyCase
{
    QString label;
    QString actual;
    QString expected;
    bool passed() const { return actual == expected; }
    // "✓ label", or "✗ label：得到 actual，应为 expected".
    QString line() const;
};

// Runs every case (about half a second of real waiting for the read waits).
std::vector<VerifyCase> pasteVerifyCases();
// Prints the cases and the summary; true when all passed.
bool runPasteVerifyCheck();

} // namespace quillon::diagnostics
