/*
 * Joins the groups of contribution cases into one chain, runs it on a single ContribCheckRun and
 * turns the tally into a summary and an exit status. The run object sets up the environment in its
 * constructor and deletes its folder in its destructor, so its lifetime has to span the whole
 * chain. Outcomes go to a report callback as they arrive, while the tally is kept separately.
 */
#include "diagnostics/contribution/ContribCheck.h"

#include "contribution/AbortRecords.h"
#include "contribution/Consent.h"
#include "contribution/LifeCycle.h"
#include "contribution/QueueDrain.h"
#include "contribution/RemoteDeletion.h"
#include "contribution/SensitiveSessions.h"
#include "contribution/SessionMarker.h"
#include "contribution/UploadParts.h"
#include "contribution/UploadQueue.h"
#include "contribution/UploadSession.h"
#include "core/Files.h"
#include "core/SharedResult.h"
#include "core/StandardOutput.h"
#include "diagnostics/contribution/ContribCheckSupport.h"
#include "diagnostics/support/CaseLines.h"
#include "history/WelcomeCard.h"
#include "learning/CorrectionRecord.h"
#include "onboarding/OnboardingStep.h"
#include "platform/JpegImage.h"
#include "services/Backend.h"
#include "services/UrlError.h"
#include "speech/TranscriptOutput.h"
#include "vocabulary/VocabularyIsolation.h"

#include <QDir>

#include <chrono>

namespace quillon::diagnostics {

using namespace contribcheck;

// Members are initialised in the order the class declares them, so folder must stay declared
// before queueFile, which is built from it. The recording date lies a fixed time in the past,
// converted from fractional seconds to the clock's own unit.
ContribCheckRun::ContribCheckRun()
    : folder(newRunFolder())
    , queueFile(QDir(folder).filePath(QStringLiteral("queue.json")))
    , recordingDate(currentClock().wallTime() -
                    std::chrono::duration_cast<WallTime::duration>(
                        std::chrono::duration<double>(kRecordedSecondsAgo)))
{
    writeOwnerPID(folder);
    environment.defaults = store;
    environment.queueFile = queueFile;
    environment.tempFolder = folder;
    environment.sessionsRoot = folder;
    environment.accountFeature = true;
    environment.contributeFeature = true;
    // Shortened waits, so that the cases for delayed aborts and repeated deletions finish quickly.
    environment.abortDelay = kShortAbortDelay;
    environment.deleteRetryUnit = kShortDeleteRetryUnit;
    environment.deleteRepeatPause = 0;
    environment.busy = [] { return false; };
    stub->connect(environment, stub);
    // Takes no path, so it has to come after the environment has been given the run's queue file.
    reloadQueue();
    sessionA = makeSession(QStringLiteral("a"), kClickEvent, folder);
    sessionB = makeSession(QStringLiteral("b"), kClickEvent, folder);
    sessionC = makeSession(QStringLiteral("c"), kClickEvent, folder);
}

// The result of the removal is ignored: a folder that cannot be deleted does not change the
// outcome of the run.
ContribCheckRun::~ContribCheckRun()
{
    (void)removeTree(folder);
}

const std::vector<ContribCase>& contribCheckCases()
{
    static const std::vector<ContribCase> cases = [] {
        // The groups run in the order listed, and a new group has no effect until it is added
        // here. The joined table is built on the first call and shared afterwards.
        std::vector<ContribCase> all;
        for (auto group :
             {consentCases(), idCases(), deletionCases(), drainCases(), abortCases(), entryCases(),
              localFileCases(), regionCases(), noticeCases(), choiceCases(), refusalCases(),
              screenshotCases(), fallbackCases(), fullQueueCases(), welcomeCardCases()})
            all.insert(all.end(), group.begin(), group.end());
        return all;
    }();
    return cases;
}

void printFailedCase(const ContribCase& check, const ContribOutcome& outcome)
{
    if (!outcome.passed)
        printLine(caseLine(false, outcome.shownLabel.isEmpty() ? check.label : outcome.shownLabel));
}

Task<ContribCheckTally> runContribCases(const std::vector<ContribCase>& cases, ContribCheckRun& run,
                                        ContribCaseReport report)
{
    // Each case is awaited to its end before the next begins, and a failure does not stop the
    // chain. The cases and the run are held by reference across the suspensions, so the caller
    // must keep both alive until the task is done.
    ContribCheckTally tally;
    for (const ContribCase& check : cases) {
        const ContribOutcome outcome = co_await check.run(run);
        ++tally.total;
        tally.failed += outcome.passed ? 0 : 1;
        report(check, outcome);
    }
    co_return tally;
}

QString contribSummaryLine(const ContribCheckTally& tally)
{
    // Two failures among 40 cases give "2/40 项没通过". An empty chain counts as passed, with 0 cases.
    if (tally.failed == 0)
        return QStringLiteral("全部通过（%1 项）").arg(tally.total);
    return QStringLiteral("%1/%2 项没通过").arg(tally.failed).arg(tally.total);
}

Task<int> runContribCheck()
{
    // Declared outside the block so that it survives the run: the folder is already removed when
    // the summary is printed.
    ContribCheckTally tally;
    {
        ContribCheckRun run;
        tally = co_await runContribCases(contribCheckCases(), run);
    }
    printLine(contribSummaryLine(tally));
    co_return tally.failed == 0 ? 0 : 1;
}

} // namespace quillon::diagnostics
