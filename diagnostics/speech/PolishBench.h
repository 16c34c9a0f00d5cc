#pragma once
// "--polish FOLDER [MODEL]" and "--polish-bench FOLDER RUNS [MODEL[@SORT]...]": a stored
// session's sentences and screen text sent to the direct-mode polish service. "--polish" sends
// one request and prints the answer beside every sentence; the bench times repeated requests per
// model choice. Both need QUILLON_DIRECT=1 and OPENROUTER_API_KEY; without them every request
// fails with the polisher's missing-key failure, which is printed.

#include "core/Task.h"
#include "diagnostics/support/Arguments.h"
#include "text/DirectPolish.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quillon::diagnostics {

using PrintLine = std::function<void(const QString&)>;

// The model id "auto" stands for the application's own hedged polish.
inline constexpr char kAutoModel[] = "auto";

struct ModelChoice
{
    QString model;
    std::optional<QString> sort;
    bool operator==(const ModelChoice&) const = default;
};
// Split at the first "@"; empty pieces are dropped.
ModelChoice parseModelChoice(const QString& choice);
// A decimal integer with an optional sign; empty or not a number gives 3, below 0 gives 0.
int benchRunCount(const QString& argument);

struct BenchFigures
{
    double median = 0; // NaN without runs
    double p90 = 0;
};
BenchFigures benchFigures(std::vector<double> seconds);

// "--polish": the header line, then one block per sentence and polished text.
QStringList polishReport(const QStringList& sentences, const TranscriptPolisher::Result& result);

// One model choice's runs, one after another; failures are printed as they happen.
struct ChoiceRuns
{
    std::vector<double> seconds;
    QStringList providers; // one label per successful run
    int failures = 0;
};
QString benchLine(const QString& choice, const ChoiceRuns& runs);

// The asynchronous body of both commands; `arguments` are the command line as the entry parsed it.
Task<void> runPolishBench(QStringList sentences, QString screen, Arguments arguments,
                          PrintLine print);

// Both commands: the session is read first ("读不到 transcript.json" and status 1 when its
// transcript cannot be read), then the requests run; status 0 whatever they gave.
Task<int> runPolishCommand(Arguments arguments);

} // namespace quillon::diagnostics
