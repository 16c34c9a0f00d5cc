#pragma once
// "--paragraph-check": the fixed table of paragraph rules, run against the grouping of segments
// into paragraphs, the line joiner, the reader of the polish's suggested breaks, the session
// writer and the transcript record. "--paragraph-report": how every stored session groups now.

#include "text/Paragraphs.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon::diagnostics {

struct ParagraphOutcome
{
    bool passed = false;
    QString label;
    // A third item on the case line (empty when the case passed); none for cases whose line ends
    // at the label.
    std::optional<QString> detail;
    // The line under a failed grouping case: what the grouping produced.
    std::optional<QString> produced;
};

// Every case in the order of the table; none stops the run.
std::vector<ParagraphOutcome> paragraphCheckCases();
// The printed lines of one case.
QStringList paragraphCaseLines(const ParagraphOutcome& outcome);
// Prints every case; 0 when all passed, else 1.
int runParagraphCheck();

// [["a", "b"], ["c"]]
QString describeParagraphs(const std::vector<SessionWriter::Paragraph>& paragraphs);
// The suggested paragraph starts of a polish reply text: its "breaks" member (absent when the
// text is no JSON object) read for `count` sentences, of which `kept` (all when none) survived.
std::optional<std::vector<int>> readBreaks(const QString& replyText, int count,
                                           const std::optional<std::vector<bool>>& kept);

// One line per session folder under `root` whose transcript has segments, sorted by path: the
// folder name, the paragraph count, "|" and the first 14 characters of each paragraph.
QStringList paragraphReport(const QString& root);
// Prints the report of the data folder; always 0.
int runParagraphReport();

} // namespace quillon::diagnostics
