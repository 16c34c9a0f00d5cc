#pragma once
// The import's diagnostic switches: "--vocab-import-scan [home]" reads every installed source and
// the text replacements, "--vocab-import-merge source [home]" adds one source's suggested terms
// to the vocabulary, "--vocab-import-file path" reads one file.

#include "vocabulary/import/VocabImportTypes.h"

#include <functional>
#include <variant>

namespace quillon::VocabImport {

using LineSink = std::function<void(const QString& line)>;

// A reader's outcome: the scan, or the error's textual form.
using ReadOutcome = std::variant<Scan, QString>;

// Runs a reader and keeps its failure as text.
ReadOutcome outcomeOf(const std::function<Read<Scan>()>& read);

void printSummary(const QString& name, const ReadOutcome& result,
                  const std::optional<QString>& source, const LineSink& print);
void runScan(const Env& env, const LineSink& print);
// The status: 0, or 1 when the source cannot be read.
int runMerge(const QStringList& arguments, const Env& env, const LineSink& print);
void runFile(const QString& path, const LineSink& print);

// Whether argument 1 is one of the import's switches.
bool isImportSwitch(const QStringList& arguments);
// The status of one of the import's switches after it ran; none when the first argument is none
// of them.
std::optional<int> dispatch(const QStringList& arguments, const LineSink& print);

// Starts, in the background, the clean-up of database copies earlier imports left behind. The
// entry does this whenever no switch of its table matched, before the import's switches.
void startStaleCopiesRemoval();

} // namespace quillon::VocabImport
