#pragma once
// "--contrib-check": the contribution code run in-process against the check's stub backend, in a
// run folder of its own and an in-memory settings store, as one chain of named cases. Each case
// states one rule; the state a case leaves (accounts, consent, ids, queue, stub, files) is where
// the next one starts, so the cases run in table order. A passing case prints nothing, a failing
// one "✗ " and its label; the summary closes the run. The command and its test suite run the
// same table.

#include "contribution/ContributeEnvironment.h"
#include "core/Clock.h"
#include "core/Task.h"
#include "diagnostics/contribution/ContribCheckStub.h"
#include "platform/MemoryDefaults.h"

#include <QHash>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::diagnostics {

// The run's folder, settings, queue file, stub and fixture sessions, installed for its lifetime
// as the contribution code's environment.
class ContribCheckRun
{
public:
    ContribCheckRun();
    ~ContribCheckRun();
    ContribCheckRun(const ContribCheckRun&) = delete;
    ContribCheckRun& operator=(const ContribCheckRun&) = delete;

    const QString folder; // "quillon-contrib-check-<uuid>" in the private temporary root
    const std::shared_ptr<platform::MemoryDefaults> store =
        std::make_shared<platform::MemoryDefaults>();
    const QString queueFile;
    const std::shared_ptr<ContribCheckStub> stub = std::make_shared<ContribCheckStub>();
    const WallTime recordingDate;
    QString sessionA, sessionB, sessionC;
    Contribute::ContributeEnvironment environment;

    // Contributor ids the cases compare across cases, by the names the cases give them.
    QHash<QString, QString> ids;
};

// Whether a case held, and the label it is reported under when the values it saw complete it.
struct ContribOutcome
{
    ContribOutcome(bool passed)
        : passed(passed)
    {
    }
    ContribOutcome(bool passed, QString shownLabel)
        : passed(passed)
        , shownLabel(std::move(shownLabel))
    {
    }
    bool passed;
    QString shownLabel;
};

struct ContribCase
{
    QString label; // the label's fixed beginning when the case fills in values
    std::function<Task<ContribOutcome>(ContribCheckRun& run)> run;
};

// The chain in its order.
const std::vector<ContribCase>& contribCheckCases();

struct ContribCheckTally
{
    int total = 0;
    int failed = 0;
};

// Told the outcome of each case as it ends.
using ContribCaseReport =
    std::function<void(const ContribCase& check, const ContribOutcome& outcome)>;
// Prints "✗ label" for a case that failed.
void printFailedCase(const ContribCase& check, const ContribOutcome& outcome);

// Runs the cases in order.
Task<ContribCheckTally> runContribCases(const std::vector<ContribCase>& cases, ContribCheckRun& run,
                                        ContribCaseReport report = printFailedCase);

// "全部通过（N 项）" or "k/N 项没通过".
QString contribSummaryLine(const ContribCheckTally& tally);

// The whole run in a fresh folder, removed afterwards: 0 when every case held, else 1.
Task<int> runContribCheck();

} // namespace quillon::diagnostics
