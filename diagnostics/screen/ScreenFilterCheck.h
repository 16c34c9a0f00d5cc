#pragma once
// "--screen-filter-check [REFERENCE]": the screen filter's rules in fixed cases (word, near-word
// and Chinese near-sound matching, the screen parts of a polish request, the ".screen-filter.json"
// record, the transcripts it does not filter, accent folding, its time budget), then a replay of
// recorded sessions against a reference file when there is one.

#include "pointing/InputEvent.h"
#include "session/ScreenFilter.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

namespace quillon::diagnostics {

struct ScreenCaseOutcome
{
    // The case's own rule held.
    bool held = false;
    QString label;
    // Shown after the label when the case fails.
    QString detail;
    // How long the timed cases' filter call took; such a case fails at 400 ms or more.
    std::optional<double> milliseconds;

    bool passed() const;
};

// The 53 built-in cases, in order. They write only into two folders of their own in the private
// temporary root, removed again.
std::vector<ScreenCaseOutcome> screenFilterCases();

struct ReferenceReplay
{
    std::vector<ScreenCaseOutcome> cases;
    // The totals, or the line saying there is no reference.
    QString closingLine;
};
inline constexpr char kDefaultReferencePath[] = "eval/runs/screen-filter-ref.json";
// Three cases per recorded session of the reference file (a JSON array of objects).
ReferenceReplay replayReference(const QString& path);

// "✓ label " or "✗ label detail".
QString screenCaseLine(const ScreenCaseOutcome& outcome);
// "全部符合预期（N 个）" or "N 个不符合预期".
QString screenSummaryLine(int cases, int failures);
// Prints the cases, the replay and the summary; 0 when every case passed, else 1.
int runScreenFilterCheck(const std::optional<QString>& referencePath);

// ---- the fixtures' own routines ----

// The generator of the timed cases' random text: a 64-bit linear congruential step.
struct SeededText
{
    std::uint64_t state;

    void step();
    // Four to nine small letters.
    QString word();
    // Eight words joined by blanks.
    QString line();
    // `count` characters drawn from `characters`.
    QString text(int count, const QString& characters);
};

// "第 n 行：App「…」 参考「…」" for the first line where the two lists differ; empty when equal.
QString firstDifferingLine(const QStringList& produced, const QStringList& reference);

InputEvent makeClickEvent(const std::optional<QString>& window,
                          const std::optional<QString>& element,
                          const std::optional<QString>& selectedText);

} // namespace quillon::diagnostics
