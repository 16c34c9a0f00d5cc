/*
 * Interprets the case tables: a case's steps are carried out in order on one scene, and then a
 * single judgement turns the resulting state into a row. Steps reach the learner through the
 * settler, the vocabulary or the pill, and the scene carries what later steps need, such as kept
 * additions, the noted question count and the session folder. The stage uses one scene for all its
 * groups, so state passes from case to case until something resets it.
 */
#include "diagnostics/learning/LearnScenarios.h"

#include "diagnostics/support/MainLoopRun.h"
#include "learning/SpokenParagraphs.h"
#include "services/L.h"

#include <QFile>

namespace quillon::diagnostics {
namespace {

// Translates the table's step into the settler's own version type. The values are positional and
// must follow the order of the fields of `WatchVersion`.
WatchVersion versionOf(const LearnScene& scene, const LearnStep& step)
{
    std::optional<CorrectionRecord::Info> record;
    // The folder and start time come from the scene, so a step that records needs an `openSession`
    // step before it.
    if (step.record == LearnStep::Record::session)
        record = CorrectionRecord::Info{scene.sessionFolder, scene.sessionStart,
                                        QStringLiteral("cleared")};
    return {step.watch,
            step.pasted,
            step.text,
            step.chunks.isEmpty() ? QStringList{step.pasted} : step.chunks,
            step.stage == LearnStep::Stage::final ? WatchVersion::Stage::final
                                                  : WatchVersion::Stage::live,
            step.certainty == LearnStep::Certainty::confirmed,
            record};
}

// Each kind reads only the step fields it needs; the others keep their defaults and are ignored.
void runStep(LearnScene& scene, const LearnStep& step)
{
    switch (step.kind) {
    case LearnStep::Kind::settle:
        scene.settler->settleWatch(versionOf(scene, step));
        return;
    case LearnStep::Kind::editCard:
        // A card edit has no watch and no stages: it goes to the learner at once, with the
        // original text as its only chunk.
        scene.settler->learnFromEdit(step.pasted, step.text, {step.pasted});
        return;
    case LearnStep::Kind::deleteTerms: {
        // Read before the store is emptied, because `edited` is given the terms as they were.
        const QStringList before = scene.lists().terms;
        scene.vocabulary.store()->setTerms({});
        Vocabulary::edited(before);
        return;
    }
    case LearnStep::Kind::addManual:
        Vocabulary::addManual(step.words);
        return;
    case LearnStep::Kind::setTerms:
        // Writes the store directly, without the `edited` call that `deleteTerms` makes.
        scene.vocabulary.store()->setTerms(step.words);
        return;
    case LearnStep::Kind::addLearned:
        Vocabulary::addLearned(step.words);
        return;
    case LearnStep::Kind::keepLearned:
        // Replaces what an earlier `keepLearned` kept, so `removeKept` takes back the latest
        // additions only.
        scene.kept = Vocabulary::addLearned(step.words).added;
        return;
    case LearnStep::Kind::removeKept:
        Vocabulary::removeLearned(scene.kept);
        // Cleared so that a second `removeKept` has nothing left to take back.
        scene.kept.clear();
        return;
    case LearnStep::Kind::noteSeen:
        for (const QString& word : step.words)
            Vocabulary::noteSeen(word);
        return;
    case LearnStep::Kind::showDone:
        scene.pill->showDone(step.text, step.seconds);
        return;
    case LearnStep::Kind::recording:
        scene.pill->setPhase(pill::PillPhase::recording());
        return;
    case LearnStep::Kind::idle:
        scene.pill->setPhase(pill::PillPhase::idle());
        return;
    case LearnStep::Kind::learningOff:
        scene.vocabulary.settings()->setObject(kAutoLearnSetting, false);
        return;
    case LearnStep::Kind::learningOn:
        // Removing the key goes back to the setting's default instead of storing true.
        scene.vocabulary.settings()->remove(kAutoLearnSetting);
        return;
    case LearnStep::Kind::quit:
        scene.settler->settleAllAtQuit(std::nullopt);
        return;
    case LearnStep::Kind::installStub:
        scene.installStub(step.reply);
        return;
    case LearnStep::Kind::wait:
        // Lets timers and queued answers run on the main loop before the next step.
        runMainLoop(step.seconds);
        return;
    case LearnStep::Kind::setReply:
        if (scene.stub)
            scene.stub->setReply(step.reply);
        return;
    case LearnStep::Kind::noteQuestions:
        // Without a stub the count starts from 0.
        scene.questionsNoted = scene.stub ? scene.stub->callCount() : 0;
        return;
    case LearnStep::Kind::modelTimeout:
        scene.hooks.modelTimeout = step.seconds;
        return;
    case LearnStep::Kind::endPause:
        // The earliest possible time is already past, so the pause is over at once.
        CorrectionRules::pauseAskingUntil(WallTime::min());
        return;
    case LearnStep::Kind::openSession:
        scene.openSession();
        return;
    case LearnStep::Kind::closeSession:
        scene.closeSession();
        return;
    case LearnStep::Kind::deleteRecord:
        // A record that doesn't exist is no error; the result is ignored.
        QFile::remove(scene.sessionFolder + u'/' + CorrectionRecord::kFileName);
        return;
    case LearnStep::Kind::removeStub:
        scene.removeStub();
        return;
    case LearnStep::Kind::askNever:
        scene.setModelAsking(false);
        return;
    case LearnStep::Kind::askAlways:
        scene.setModelAsking(true);
        return;
    case LearnStep::Kind::clearNotices:
        scene.pill->reset();
        return;
    case LearnStep::Kind::resetCase:
        resetLearnCase(scene);
        return;
    }
}

// No expected toast stays an empty optional, which is different from a toast with empty text.
std::optional<QString> toastOf(const LearnScene& scene, const std::optional<ExpectedToast>& toast)
{
    if (!toast)
        return std::nullopt;
    return toastText(toast->words, scene.separator, toast->key);
}

bool isTrue(const LearnScene& scene, const VocabularyLists& lists, const ListCondition& condition)
{
    using List = ListCondition::List;
    switch (condition.list) {
    case List::automatic:
        return lists.automatic.contains(condition.entry);
    case List::rejected:
        return lists.rejected.contains(condition.entry);
    case List::seenOnce:
        return lists.seenOnce.contains(condition.entry);
    case List::seenBefore:
        // Asks the vocabulary itself, while the cases above read the snapshot passed in.
        return Vocabulary::seenBefore(condition.entry);
    case List::keptSeenPairs:
        // Nothing kept counts as false. Otherwise the first addition must have this one pair and
        // no other.
        return !scene.kept.empty() && scene.kept.front().seenPairs == QStringList{condition.entry};
    }
    return false;
}

// Compares the fact with the wish, so an absent entry satisfies `Holds::no`: false == false.
bool holds(const LearnScene& scene, const VocabularyLists& lists, const ListCondition& condition)
{
    return isTrue(scene, lists, condition) == (condition.holds == ListCondition::Holds::yes);
}

} // namespace

void runLearnSteps(LearnScene& scene, const LearnCase& learnCase)
{
    for (const LearnStep& step : learnCase.steps)
        runStep(scene, step);
}

// Call it after the steps, and once for each case: a press judgement changes the state it judges.
RowOutcome judgeLearnCase(LearnScene& scene, const QString& name, const LearnExpectation& expect)
{
    switch (expect.kind) {
    case LearnExpectation::Kind::vocabulary:
        return expectVocabulary(scene, name, expect.terms, toastOf(scene, expect.toast));
    case LearnExpectation::Kind::press:
        return expectUndo(scene, name, expect.terms, toastOf(scene, expect.toast), expect.rejected,
                          expect.notRejected);
    case LearnExpectation::Kind::condition: {
        // One snapshot serves all the conditions, so they describe the same moment. An empty list
        // of conditions passes.
        const VocabularyLists lists = scene.lists();
        bool passed = true;
        for (const ListCondition& condition : expect.conditions)
            passed = passed && holds(scene, lists, condition);
        return reportLearnCase(name, passed);
    }
    case LearnExpectation::Kind::check: {
        // A case of this kind must set `check`; calling an empty std::function throws.
        const LearnExpectation::Verdict verdict = expect.check(scene);
        return reportLearnCase(name, verdict.passed, verdict.detail);
    }
    }
    // Reached only with a value outside the enumeration, which counts as a failure.
    return reportLearnCase(name, false);
}

// The steps are the same on every desktop; just the expectation is swapped. Where the case has a
// Linux variant, that one alone is judged and its reason goes into the row.
RowOutcome runLearnCase(LearnScene& scene, const LearnCase& learnCase)
{
    runLearnSteps(scene, learnCase);
    if (!learnCase.onLinux)
        return judgeLearnCase(scene, learnCase.name, learnCase.expect);
    return withDifference(judgeLearnCase(scene, learnCase.name, learnCase.onLinux->expect), {},
                          learnCase.onLinux->reason);
}

void runLearnCheck(const std::vector<LearnCaseGroup>& groups, LearnCounters& counters,
                   const LinePrinter& print)
{
    // Created once, so a group marked `continuing` finds the vocabulary, stub and pill as the
    // previous group left them.
    LearnScene scene;
    for (const LearnCaseGroup& group : groups) {
        if (group.start == LearnCaseGroup::Start::afterReset)
            resetLearnCase(scene);
        for (const LearnCase& learnCase : group.cases) {
            const RowOutcome outcome = runLearnCase(scene, learnCase);
            // Failed cases are counted and printed like the others and don't stop the run.
            counters.countCase(outcome);
            print(outcome.line);
        }
    }
}

} // namespace quillon::diagnostics
