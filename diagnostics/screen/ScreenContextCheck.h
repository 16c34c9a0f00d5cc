#pragma once
// "--screen-context-check": the rules that turn the text around the focus into recognition
// context, as fixed cases run against the real operations: which words are taken from screen
// texts, how they join the vocabulary in the first cloud message, how long the key-down read is
// waited for, what is never read or photographed, which part of a window is photographed, the
// homophone backstop, and what a recording folder keeps. Nothing outside this process is read.

#include "diagnostics/support/CaseLines.h"
#include "diagnostics/screen/ScreenFilterCheck.h"

#include <vector>

namespace quillon::diagnostics {

// Each group's cases, in the order the command runs them.
std::vector<ScreenCaseOutcome> screenTermCases();
std::vector<ScreenCaseOutcome> cloudContextCases();
// Measured on the wall clock (the stub reads sleep up to 2 s).
std::vector<ScreenCaseOutcome> keyDownWaitCases();
std::vector<ScreenCaseOutcome> neverReadCases();
std::vector<ScreenCaseOutcome> shotRegionCases();
// Writes into a folder of its own in the private temporary root, removed again.
std::vector<ScreenCaseOutcome> savedRecordCases();

// "passed/total 通过".
QString screenContextSummary(int cases, int failures);
// Prints every case and the summary; 0 when every case passed, else 1.
int runScreenContextCheck();

// ---- the cases' own helpers ----

// "Word", the capital letter n mod 26, the small letter (n div 26) mod 26, "x".
QString numberedWord(int n);
// "术语", n, "号很长的一个词条名字".
QString longVocabularyTerm(int n);
// Some term holds the fragment.
bool wordListFragmentFound(const QStringList& terms, const QString& fragment,
                           Qt::CaseSensitivity sensitivity);

} // namespace quillon::diagnostics
