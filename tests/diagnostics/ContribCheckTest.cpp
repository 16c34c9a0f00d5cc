#include "diagnostics/contribution/ContribCheck.h"
#include "diagnostics/contribution/ContribCheckSupport.h"

#include "contribution/ContributeEnvironment.h"
#include "contribution/UploadParts.h"
#include "contribution/UploadQueue.h"
#include "core/Deadline.h"
#include "core/Files.h"
#include "core/ScopedOverride.h"
#include "tests/support/RunTask.h"
#include "ui/settings/ContributeSettingRow.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// A case waits only for what its own story holds (a hold of a few seconds, retries a fraction
// of one apart), so each case has a deadline of its own; the chain's follows from its cases.
// One figure for the whole chain ran out on a slow build while every case was well in time.
constexpr double kCaseLimitSeconds = 20;

double chainLimitSeconds(const std::vector<ContribCase>& cases)
{
    return kCaseLimitSeconds * double(cases.size());
}

std::vector<ContribCase> eachWithItsDeadline(std::vector<ContribCase> cases)
{
    for (ContribCase& check : cases) {
        check.run = [original = check.run, late = check.label + " (past its deadline)"](
                        ContribCheckRun& run) -> Task<ContribOutcome> {
            const std::optional<ContribOutcome> outcome =
                co_await withDeadline(kCaseLimitSeconds, original(run));
            co_return outcome.value_or(ContribOutcome(false, late));
        };
    }
    return cases;
}

ContribCheckTally runChain(const std::vector<ContribCase>& cases, ContribCaseReport report)
{
    // The contribution's queue, as the program's services put one in place for the command.
    Contribute::ContributeQueue queue;
    const ScopedOverride<Contribute::ContributeQueue> queueInPlace(queue);
    ContribCheckRun run;
    const std::vector<ContribCase> bounded = eachWithItsDeadline(cases);
    return quillon::testing::runOnMainLoop(runContribCases(bounded, run, std::move(report)),
                                           chainLimitSeconds(bounded))
        ->get();
}

TEST(ContribCheck, TheChainHoldsCaseByCase)
{
    const ContribCheckTally tally =
        runChain(contribCheckCases(), [](const ContribCase& check, const ContribOutcome& outcome) {
            EXPECT_TRUE(outcome.passed)
                << qPrintable(check.label) << qPrintable(outcome.shownLabel);
        });
    EXPECT_EQ(tally.total, int(contribCheckCases().size()));
    EXPECT_EQ(contribSummaryLine(tally),
              QStringLiteral("全部通过（%1 项）").arg(contribCheckCases().size()));
}

// The case of the seen sentence asks that no basis exists, so nothing is sent: its label says so.
TEST(ContribCheck, TheSeenSentenceCaseSaysNothingIsSentYet)
{
    const std::vector<ContribCase> cases = contribcheck::consentCases();
    const auto seen = std::find_if(cases.begin(), cases.end(), [](const ContribCase& check) {
        return check.label.startsWith(QStringLiteral("看了这一句："));
    });
    ASSERT_NE(seen, cases.end());
    EXPECT_FALSE(seen->label.contains(QStringLiteral("开始传"))) << qPrintable(seen->label);
    EXPECT_TRUE(seen->label.contains(QStringLiteral("不传"))) << qPrintable(seen->label);
}

// A label that says how the sharing switch shows says what the interface shows once the case
// has run: nothing is contributed before a yes, so a server's default "on" shows as off.
TEST(ContribCheck, ALabelThatNamesTheSwitchSaysHowItShows)
{
    const QStringList onClaims = {QStringLiteral("开关开着")};
    const QStringList offClaims = {QStringLiteral("开关关着"), QStringLiteral("：关着")};
    const auto claims = [](const QString& label, const QStringList& phrases) {
        return std::any_of(phrases.begin(), phrases.end(),
                           [&](const QString& phrase) { return label.contains(phrase); });
    };
    int named = 0;
    runChain(contribCheckCases(), [&](const ContribCase& check, const ContribOutcome&) {
        const bool claimsOn = claims(check.label, onClaims);
        if (!claimsOn && !claims(check.label, offClaims))
            return;
        ++named;
        EXPECT_EQ(ui::contributionOn(), claimsOn) << qPrintable(check.label);
    });
    EXPECT_GT(named, 0);
}

TEST(ContribCheck, OneWrongExpectationIsReportedByItsLabelAndCountedOnce)
{
    std::vector<ContribCase> cases = contribCheckCases();
    ContribCase& wrong = cases.at(13); // the first contributor id case
    wrong.run = [original = wrong.run](ContribCheckRun& run) -> Task<ContribOutcome> {
        co_return !(co_await original(run)).passed;
    };
    QStringList failed;
    const ContribCheckTally tally =
        runChain(cases, [&](const ContribCase& check, const ContribOutcome& outcome) {
            if (!outcome.passed)
                failed.append(check.label);
        });
    EXPECT_EQ(failed, QStringList{QStringLiteral("排队记下当时的编号")});
    EXPECT_EQ(contribSummaryLine(tally), QStringLiteral("1/%1 项没通过").arg(cases.size()));
}

// The cases look for copies an upload left behind by their names alone, so the listing must
// name every one of them, folders too, and nothing that merely resembles one.
TEST(ContribCheckFixtures, LeftoverCopiesAreTheEntriesNamedLikeTheUploadsCopies)
{
    QTemporaryDir folder;
    Contribute::ContributeEnvironment environment;
    environment.tempFolder = folder.path();
    const QString copy = QFileInfo(Contribute::newTempFile(QStringLiteral(".heic"))).fileName();
    ASSERT_TRUE(writeAtomically(folder.filePath(copy), "copy"));
    struct Entry
    {
        const char* name;
        bool isFolder;
    };
    const Entry others[] = {
        {"quillon-contrib-0A1B2C3D", true},  // a copy that is a folder
        {"Quillon-Contrib-4E5F.jpg", false}, // the prefix in other letters
        {"old-quillon-contrib-6A7B.jpg", false},
        {"queue.json", false},
    };
    for (const Entry& entry : others) {
        const QString path = folder.filePath(QString::fromLatin1(entry.name));
        ASSERT_TRUE(entry.isFolder ? QDir().mkdir(path) : bool(writeAtomically(path, "x")));
    }
    QStringList listed = contribcheck::leftoverTempFiles(folder.path());
    listed.sort();
    QStringList expected{copy, QStringLiteral("quillon-contrib-0A1B2C3D")};
    expected.sort();
    EXPECT_EQ(listed.join(u' ').toStdString(), expected.join(u' ').toStdString());
    EXPECT_EQ(contribcheck::leftoverTempFiles(folder.filePath(QStringLiteral("missing"))),
              QStringList{});
}

TEST(ContribCheck, TheCommandPrintsOnlyItsSummaryAndLeavesNoRunFolder)
{
    QTemporaryDir runtime;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("XDG_RUNTIME_DIR", runtime.path());
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(QUILLON_EXECUTABLE), {QStringLiteral("--contrib-check")});
    ASSERT_TRUE(process.waitForFinished(int(chainLimitSeconds(contribCheckCases()) * 1000)));
    EXPECT_EQ(QString::fromUtf8(process.readAllStandardOutput()),
              QStringLiteral("全部通过（%1 项）\n").arg(contribCheckCases().size()));
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_EQ(QDir(runtime.filePath("quillon"))
                  .entryList({"quillon-contrib-check-*"}, QDir::AllEntries | QDir::Hidden),
              QStringList{});
}

} // namespace
