#pragma once
// "--focus-decision-check": the fixed corpus of the focus rules (classification of the focused
// element, the replace-text fact, the missing-focus rule, the action choice, application
// categories, system and notification interfaces, the notification source) and of the
// neighbouring rules of the chat application's mode reading and of web accessibility. One line
// per case, no summary; the exit status says whether every case held.

#include <QString>

#include <vector>

namespace quillon::diagnostics {

struct FocusCheckCase
{
    QString text;
    // What the rules computed, as printed.
    QString result;
    bool passed = false;
    // "✓ text → result" (or "✗ …").
    QString line() const;
};

// The cases in their printed order; no accessibility permission is needed.
std::vector<FocusCheckCase> focusDecisionCases();
// Prints every case; true when all passed.
bool runFocusDecisionCheck();

} // namespace quillon::diagnostics
