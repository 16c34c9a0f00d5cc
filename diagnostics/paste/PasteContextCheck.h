#pragma once
// "--paste-context-check": the rules the paste applies to the text around the caret, on fields
// as accessibility reports them: when a chat box holding only its hint counts as empty, what is
// put before and after a paste, when the slow paragraph read is taken, and how an earlier clip
// note before the caret is recognised and finished off after a partial backspace.

#include <QString>

#include <vector>

namespace quillon::diagnostics {

struct PasteContextOutcome
{
    QString label;
    QString result;
    QString expected;
    bool passed() const { return result == expected; }
};

std::vector<PasteContextOutcome> runPasteContextCases();
// One line per case ("✓ label → result"), no summary; 0 when every case passed, else 1.
int printPasteContextCheck(const std::vector<PasteContextOutcome>& outcomes);

// ("a", "b"), the texts quoted with their line breaks and quotes escaped.
QString pairText(const std::pair<QString, QString>& pair);

} // namespace quillon::diagnostics
