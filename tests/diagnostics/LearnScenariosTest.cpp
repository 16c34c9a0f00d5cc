// The scenario stage of the correction-learning check, run over the real settling, vocabulary
// store and pill on the virtual clock: every case of every group passes, the reporters and the
// summary fail when they should, and the isolation goes away again.
#include "diagnostics/learning/LearnScenarios.h"
#include "diagnostics/learning/LearnCheck.h"

#include "core/Files.h"
#include "core/VirtualTime.h"
#include "learning/CorrectionRecord.h"
#include "services/L.h"

#include <QCoreApplication>
#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

using namespace quillon;
using namespace quillon::diagnostics;

namespace {

// Held in a base class so that the clock exists before a test body creates its LearnScene and is
// destroyed after it.
struct InVirtualTime
{
    VirtualTime time;
};

// The process's own language tools, as the command uses them.
class LearnScenarios : public ::testing::Test, protected InVirtualTime
{
};

// The pair differs in a single word, so ZGLM is the one term that the edit can teach.
const QString kPasted = QStringLiteral("去看一下 ZJRM 的存档");
const QString kFixed = QStringLiteral("去看一下 ZGLM 的存档");

// Describes one settled edit of kPasted under the given watch number. Fields not named here keep
// the defaults of LearnStep.
LearnStep liveEdit(int watch, const QString& text)
{
    return {.kind = LearnStep::Kind::settle, .watch = watch, .pasted = kPasted, .text = text};
}

} // namespace

// The cases of a group carry their state from one to the next, so a group is one test.
TEST_F(LearnScenarios, EveryCaseOfEveryGroupPasses)
{
    // One scene serves all groups. A group that doesn't start with a reset goes on from the state
    // the previous one left, so running a group alone or in another order can change its results.
    LearnScene scene;
    for (const LearnCaseGroup& group : learnCaseGroups()) {
        SCOPED_TRACE(group.title.toStdString());
        if (group.start == LearnCaseGroup::Start::afterReset)
            resetLearnCase(scene);
        for (const LearnCase& learnCase : group.cases) {
            SCOPED_TRACE(learnCase.name.toStdString());
            // The steps run once, before any judging. Below, the state they leave may be judged
            // twice, which is why a press expectation is ruled out for a case that names a desktop
            // difference.
            runLearnSteps(scene, learnCase);
            if (learnCase.onLinux) {
                // A difference named for this desktop is real: the case as written fails here.
                ASSERT_NE(learnCase.expect.kind, LearnExpectation::Kind::press);
                EXPECT_FALSE(judgeLearnCase(scene, learnCase.name, learnCase.expect).passed)
                    << "now holds on Linux: " << learnCase.onLinux->reason;
            }
            // The verdict that counts: the desktop's expectation where the case names one,
            // otherwise the written one.
            const RowOutcome outcome =
                judgeLearnCase(scene, learnCase.name,
                               learnCase.onLinux ? learnCase.onLinux->expect : learnCase.expect);
            EXPECT_TRUE(outcome.passed) << outcome.line.toStdString();
            EXPECT_TRUE(outcome.line.startsWith(outcome.passed ? u"✓ " : u"✗ "));
        }
    }
}

TEST_F(LearnScenarios, TheFullCheckCountsTheRuleRowsAndEveryCase)
{
    QStringList lines;
    // Lines are handed to a callback, so the test can collect what the command would print.
    const int status =
        runFullLearnCheck(learnCaseGroups(), [&](const QString& line) { lines.append(line); });
    qsizetype cases = 0;
    for (const LearnCaseGroup& group : learnCaseGroups())
        cases += group.cases.size();
    EXPECT_EQ(status, 0);
    // The session folder of the record cases is gone with the stage.
    EXPECT_FALSE(QDir(privateTempRoot() + u"/quillon-corrections-" +
                      QString::number(QCoreApplication::applicationPid()))
                     .exists());
    // One line per rule row and per case, plus the closing summary. The summary's own number
    // leaves that last line out.
    EXPECT_EQ(lines.size(), kRuleRowCount + cases + 1);
    EXPECT_EQ(lines.last(), u"全部符合预期（" + QString::number(kRuleRowCount + cases) + u" 个）");
}

TEST_F(LearnScenarios, OneWrongExpectationFailsTheFullCheck)
{
    // The edit teaches ZGLM, but the expectation names neither a term nor a notice, so this case
    // has to fail.
    const LearnCaseGroup wrong{QStringLiteral("wrong"),
                               {{QStringLiteral("改对了却说没加"),
                                 {liveEdit(1, kFixed)},
                                 {.kind = LearnExpectation::Kind::vocabulary}}}};
    QStringList lines;
    const int status = runFullLearnCheck({wrong}, [&](const QString& line) { lines.append(line); });
    EXPECT_EQ(status, 1);
    EXPECT_EQ(lines.last(), u"1 个不符合预期");
    // The sole case is printed last, right before the summary, so its line is the second from the
    // end.
    const QString failed = lines.at(lines.size() - 2);
    EXPECT_TRUE(failed.startsWith(u"✗ 改对了却说没加  词表: [\"ZGLM\"]  提示: "))
        << failed.toStdString();
    EXPECT_TRUE(failed.endsWith(u"  （预期 词表: [] 提示: 无）")) << failed.toStdString();
}

TEST_F(LearnScenarios, ACaseJudgedByThisDesktopSaysWhyOnItsLine)
{
    LearnScene scene;
    resetLearnCase(scene);
    // What really happens on this edit: the term is added and a notice says so. It is given as the
    // desktop's expectation, while the case as written expects nothing, so passing proves that the
    // desktop's one was used.
    const LearnExpectation learned{.kind = LearnExpectation::Kind::vocabulary,
                                   .terms = {"ZGLM"},
                                   .toast = ExpectedToast{QStringLiteral("learn.added"), {"ZGLM"}}};
    const LearnCase differing{QStringLiteral("改对 ZGLM"),
                              {liveEdit(1, kFixed)},
                              {.kind = LearnExpectation::Kind::vocabulary},
                              LearnCase::OnLinux{learned, "the tools here know the word"}};
    const RowOutcome outcome = runLearnCase(scene, differing);
    EXPECT_TRUE(outcome.passed) << outcome.line.toStdString();
    EXPECT_TRUE(outcome.line.endsWith(u"  （本机与原定不同：the tools here know the word）"))
        << outcome.line.toStdString();
}

TEST_F(LearnScenarios, ANoticeMatchesOnlyAnExpectedNotice)
{
    LearnScene scene;
    // Built with the scene's own separator, so it can be compared with the notice on show
    // character by character.
    const QString added = toastText({"ZGLM"}, scene.separator, QStringLiteral("learn.added"));
    // An absent expected notice means that none may be on show. The next line checks the reverse,
    // an expected notice with nothing shown.
    EXPECT_TRUE(expectVocabulary(scene, "idle", {}, std::nullopt).passed);
    EXPECT_FALSE(expectVocabulary(scene, "idle but a notice expected", {}, added).passed);

    // Settles the edit from kPasted to kFixed as live watch 1, which adds the term and raises the
    // notice.
    scene.settler->settleWatch(
        {1, kPasted, kFixed, {kPasted}, WatchVersion::Stage::live, true, {}});
    // Asserted because the checks below compare against this text; without it their failures would
    // say nothing about the matching.
    ASSERT_EQ(scene.shownNotice(), added);
    EXPECT_FALSE(
        expectVocabulary(scene, "a notice but none expected", {"ZGLM"}, std::nullopt).passed);
    EXPECT_FALSE(expectVocabulary(scene, "other terms", {"GLM"}, added).passed);
    // Passes after two failed judgements on the same scene, so expectVocabulary() looks at the
    // state without changing it.
    EXPECT_TRUE(expectVocabulary(scene, "as shown", {"ZGLM"}, added).passed);
}

TEST_F(LearnScenarios, AnUndoIsJudgedByWhatThePillSaysAfterwards)
{
    LearnScene scene;
    const QString removed = toastText({"ZGLM"}, scene.separator, QStringLiteral("learn.removed"));
    // An undo uses up the notice and the learned term, so the scene has to be taught again before
    // another one can be judged. The settler and the word lists are emptied first, or the second
    // round would meet a term it already knows.
    const auto learn = [&] {
        scene.settler->reset();
        scene.vocabulary.store()->replaceForTesting({});
        scene.settler->settleWatch(
            {1, kPasted, kFixed, {kPasted}, WatchVersion::Stage::live, true, {}});
    };
    learn();
    // The undo really takes place although the expectation is wrong; the row fails because the
    // pill answered where no answer was expected.
    const RowOutcome idleExpected =
        expectUndo(scene, "no answer expected", {}, std::nullopt, {}, {});
    EXPECT_FALSE(idleExpected.passed) << idleExpected.line.toStdString(); // the pill said removed
    // Even a failed judgement leaves the pill idle, so the next round does not start with an old
    // answer on show.
    EXPECT_EQ(scene.pill->model().phase, pill::PillPhase::idle());

    learn();
    // Differs from the passing call below just in which of the last two lists holds ZGLM, so a
    // term reported in the wrong list is noticed.
    EXPECT_FALSE(expectUndo(scene, "kept rejected", {}, removed, {}, {"ZGLM"}).passed);
    learn();
    const RowOutcome undone = expectUndo(scene, "undone", {}, removed, {"ZGLM"}, {});
    EXPECT_TRUE(undone.passed) << undone.line.toStdString();
    // The line also prints the phase of the pill, here the done phase with its text.
    EXPECT_TRUE(undone.line.contains(u" 胶囊: done(\"")) << undone.line.toStdString();

    // Nothing on show: nothing to press, the pill stays idle.
    EXPECT_TRUE(expectUndo(scene, "nothing shown", {}, std::nullopt, {}, {}).passed);
}

TEST(LearnCheckSupport, ListSummaryShowsSixEntriesWholeAndSevenAsCountAndLastTwo)
{
    EXPECT_EQ(listSummary({}), "[]");
    // Six entries is the longest list shown whole. From seven on, the count and the last two
    // entries stand for it: 7 words show 6 and 7, 300 words show 299 and 300.
    EXPECT_EQ(listSummary(manualWords(6)),
              u"[\"手动词1\", \"手动词2\", \"手动词3\", \"手动词4\", \"手动词5\", \"手动词6\"]");
    EXPECT_EQ(listSummary(manualWords(7)), u"7 个，最后是 [\"手动词6\", \"手动词7\"]");
    EXPECT_EQ(listSummary(manualWords(300)), u"300 个，最后是 [\"手动词299\", \"手动词300\"]");
    EXPECT_EQ(manualWords(3), QStringList({u"手动词1"_qs, u"手动词2"_qs, u"手动词3"_qs}));
}

TEST(LearnCheckSupport, ACorrectionRecordIsReadOnlyWhenItHoldsAnObject)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(CorrectionRecord::kFileName);
    // The folder has no record yet, and that gives an empty result, just as unusable content does
    // below.
    EXPECT_FALSE(readCorrectionRecord(folder.path()));
    // Valid JSON, but an array and not an object.
    ASSERT_TRUE(writeAtomically(file, "[1, 2]"));
    EXPECT_FALSE(readCorrectionRecord(folder.path()));
    // An object cut off before its closing brace, as a half-written file would be.
    ASSERT_TRUE(writeAtomically(file, "{\"confirmed\": true"));
    EXPECT_FALSE(readCorrectionRecord(folder.path()));
    ASSERT_TRUE(writeAtomically(file, "{\"confirmed\": true}"));
    const std::optional<JsonObject> record = readCorrectionRecord(folder.path());
    ASSERT_TRUE(record);
    EXPECT_TRUE((*record)["confirmed"].toBool());
}

TEST(LearnCheckSupport, TheIsolatedVocabularyComesAndGoes)
{
    VirtualTime time;
    // The current store and settings are kept as pointers, so the test can tell that the very same
    // objects come back, not equal copies.
    const std::shared_ptr<VocabularyStore> before = Vocabulary::store();
    const std::shared_ptr<platform::Defaults> defaultsBefore = Vocabulary::defaults();
    QString scratch;
    {
        // Swaps in an empty store and its own settings for as long as it lives; the closing brace
        // of this block puts the previous ones back.
        SelfCheckVocabulary isolation;
        EXPECT_EQ(Vocabulary::store(), isolation.store());
        EXPECT_NE(Vocabulary::store(), before);
        EXPECT_TRUE(Vocabulary::store()->lists().terms.isEmpty());
        EXPECT_TRUE(Vocabulary::autoLearn());
        ASSERT_TRUE(isolation.store()->scratch());
        // Copied out because the folder is checked after the isolation, and its store with it, has
        // gone.
        scratch = *isolation.store()->scratch();
        EXPECT_TRUE(scratch.startsWith(privateTempRoot()));
        // Gives the scratch store something to hold, so its folder is not removed merely for being
        // unused.
        Vocabulary::addManual({"ZGLM"});
        // Changed through the isolation's settings and read through Vocabulary, which shows that
        // both refer to the same ones.
        isolation.settings()->setObject("vocabularyAutoLearn", false);
        EXPECT_FALSE(Vocabulary::autoLearn());
    }
    EXPECT_EQ(Vocabulary::store(), before);
    EXPECT_EQ(Vocabulary::defaults(), defaultsBefore);
    EXPECT_FALSE(QDir(scratch).exists());
}

TEST_F(LearnScenarios, TheResetEmptiesTheListsAndTurnsLearningBackOn)
{
    LearnScene scene;
    // Dirties what the reset must clear: a learned term, a notice on the pill, an open learning
    // for watch 1, a rejected word and learning switched off. On an untouched scene the
    // expectations below would hold even if the reset did nothing.
    scene.settler->settleWatch(
        {1, kPasted, kFixed, {kPasted}, WatchVersion::Stage::live, true, {}});
    Vocabulary::reject({"word"});
    scene.vocabulary.settings()->setObject("vocabularyAutoLearn", false);
    resetLearnCase(scene);
    EXPECT_TRUE(scene.lists().isEmpty());
    EXPECT_TRUE(Vocabulary::autoLearn());
    EXPECT_EQ(scene.pill->model().phase, pill::PillPhase::idle());
    EXPECT_FALSE(scene.settler->hasOpenLearning(1));
}

// The switch as a user runs it: every stage, one summary, status 0; one extra argument is no
// single edit. The two runs wait out the stub's answers in wall time, so they run side by side.
TEST(LearnCheckCommand, TheProgramRunsEveryStageAndExitsZero)
{
    qsizetype cases = 0;
    for (const LearnCaseGroup& group : learnCaseGroups())
        cases += group.cases.size();
    // A single edit needs the text before and after. With one text the switch falls back to the
    // full check, so both runs must print the same summary.
    const QList<QStringList> runs{QStringList{"--learn-check"},
                                  QStringList{"--learn-check", "只有一个"}};
    // QProcess can be neither copied nor moved, so the vector holds pointers.
    std::vector<std::unique_ptr<QProcess>> processes;
    for (const QStringList& arguments : runs) {
        processes.push_back(std::make_unique<QProcess>());
        processes.back()->start(QStringLiteral(QUILLON_EXECUTABLE), arguments);
    }
    // Both processes are already running here, so waiting for the first also uses up waiting time
    // of the second.
    for (qsizetype i = 0; i < runs.size(); ++i) {
        SCOPED_TRACE(runs[i].join(' ').toStdString());
        QProcess& process = *processes[std::size_t(i)];
        // The limit applies to each wait separately, so the test may take up to twice this long
        // before it gives up.
        ASSERT_TRUE(process.waitForFinished(110000));
        EXPECT_EQ(process.exitCode(), 0);
        const QStringList lines =
            QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), kRuleRowCount + cases + 1);
        EXPECT_EQ(lines.last(),
                  u"全部符合预期（" + QString::number(kRuleRowCount + cases) + u" 个）");
    }
}
