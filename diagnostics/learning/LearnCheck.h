#pragma once
// The correction-learning check ("--learn-check"): the edit-pair corpus and the pasted-chunk
// rows, which run the text rules alone, then the scenario stage over the real settling, store
// and pill; and the single-edit mode, which prints what the rules would learn, remember and send
// to the language model for one edit.

#include "diagnostics/support/Arguments.h"
#include "diagnostics/learning/LearnCheckCorpus.h"
#include "diagnostics/learning/LearnScenarios.h"

#include <QString>
#include <QStringList>

#include <utility>

namespace quillon::diagnostics {

struct LearnedPairs
{
    QStringList terms;  // learned at once
    QStringList labels; // remembered for a second sighting, as pair labels
};

// Evaluates the edit with the lines of `before` as the pasted chunks.
LearnedPairs learnPairsText(const QString& before, const QString& after);

// from, "→", to with no blanks.
QString pairLabel(const QString& from, const QString& to);
QStringList pairLabels(const QList<std::pair<QString, QString>>& pairs);
// from, " → ", to.
QString spacedPairLabel(const QString& from, const QString& to);

// Judged against the row as written, or against what this desktop's language tools give where
// the row says they differ.
enum class CorpusExpectation { asWritten, onThisDesktop };
RowOutcome checkEditPairRow(const EditPairRow& row,
                            CorpusExpectation expectation = CorpusExpectation::asWritten);
RowOutcome checkPastedChunkRow(const PastedChunkRow& row);

// Stages 1 and 2 of the full check: prints one line per row and counts the failures.
void runEditPairRows(qint64& failures, const LinePrinter& print);

// The rows of stages 1 and 2, which the summary counts beside the scenario cases.
constexpr qint64 kRuleRowCount = 173;

// "全部符合预期（<n> 个）", or the failure count followed by " 个不符合预期".
QString learnCheckSummary(const LearnCounters& counters);

// The three stages with the scenario groups given, then the summary; status 0 when nothing
// failed, else 1.
int runFullLearnCheck(const std::vector<LearnCaseGroup>& groups, const LinePrinter& print);

// The three lines of the single-edit mode.
QStringList singleEditLines(const QString& before, const QString& after);

// "--learn-check BEFORE AFTER": prints the single-edit lines of arguments 2 and 3; status 0.
// "--learn-check" with fewer arguments: the full check.
int runLearnCheckCommand(const Arguments& arguments);

} // namespace quillon::diagnostics
