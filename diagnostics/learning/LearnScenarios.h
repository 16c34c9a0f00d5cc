#pragma once
// The scenario stage of the correction-learning check: groups of cases, each a few steps that
// drive the learner's settling as a tracked paste would (live and final versions of the field)
// followed by one judgement of the vocabulary, the pill or a list. The tables are data; one
// interpreter runs a case for the command and for the test suite alike.

#include "diagnostics/learning/LearnCheckSupport.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace quillon::diagnostics {

struct LearnStep
{
    enum class Kind {
        settle,        // a version of tracked paste `watch`
        editCard,      // the result card's text edited from `pasted` to `text`
        deleteTerms,   // every term deleted on the dictionary page
        addManual,     // `words` added by hand
        setTerms,      // the vocabulary's terms become `words`
        addLearned,    // `words` learned, protecting nothing
        keepLearned,   // `words` learned, and what was added kept for removeKept
        removeKept,    // the kept additions taken back
        noteSeen,      // `words` recorded as seen once
        showDone,      // the pill's done state with the text `text` for `seconds`
        recording,     // the pill's phase set to recording
        idle,          // the pill's phase set to idle
        learningOff,   // "vocabularyAutoLearn" set to false
        learningOn,    // "vocabularyAutoLearn" removed
        quit,          // every open learning settled as at the application's quit
        installStub,   // the stub answers with `reply` in the backend's place, asking allowed
        wait,          // the main run loop served for `seconds`
        setReply,      // the installed stub answers with `reply` from now on
        noteQuestions, // the stub's question count noted, for `questionsSinceNoted`
        modelTimeout,  // a question's time limit becomes `seconds`
        endPause,      // the pause of model questions after a 429 ended
        openSession,   // a fresh session folder for correction records
        closeSession,  // the session folder removed
        deleteRecord,  // the session folder's correction record deleted
        removeStub,    // no stub and no model questions any more
        askNever,      // the stub stays, but the learner may not ask it (an unusable cloud)
        askAlways,     // the learner may ask the stub again
        clearNotices,  // the pill's notices gone, as when they time out
        resetCase,     // resetLearnCase
    };
    enum class Stage { live, final };
    enum class Certainty { confirmed, unconfirmed };
    // Whether a settle writes the correction record into the session folder.
    enum class Record { none, session };

    Kind kind = Kind::settle;
    int watch = 0;
    QString pasted;
    QString text;
    Stage stage = Stage::live;
    Certainty certainty = Certainty::confirmed;
    Record record = Record::none;
    // The speech chunks of a settle; empty: the pasted text alone.
    QStringList chunks;
    QStringList words;
    double seconds = 0;
    LearnWordsReply reply; // installStub
};

// A notice the case expects: the localised key over the words.
struct ExpectedToast
{
    QString key;
    QStringList words;
    double seconds = 0;
};

// One list of the store holds (or lacks) one entry.
struct ListCondition
{
    enum class List {
        automatic,
        rejected,
        seenOnce,
        seenBefore,    // Vocabulary::seenBefore of the entry
        keptSeenPairs, // the first kept addition's seen pairs are exactly the entry
    };
    enum class Holds { yes, no };
    List list;
    QString entry;
    Holds holds = Holds::yes;
};

struct LearnExpectation
{
    enum class Kind {
        vocabulary, // the terms and the notice shown
        press,      // the notice's button pressed: terms, the pill's answer, rejected words
        condition,  // every list condition holds
        check,      // `check` holds; its detail is printed
    };
    Kind kind = Kind::vocabulary;
    QStringList terms;
    std::optional<ExpectedToast> toast;
    QStringList rejected;
    QStringList notRejected;
    std::vector<ListCondition> conditions;
    struct Verdict
    {
        bool passed = false;
        QString detail;
    };
    std::function<Verdict(LearnScene&)> check;
};

struct LearnCase
{
    QString name;
    std::vector<LearnStep> steps;
    LearnExpectation expect;
    // What this desktop shows instead, where its language tools (hunspell, the name tagger,
    // ICU's segmenter) differ from the ones the case was written for, and why.
    struct OnLinux
    {
        LearnExpectation expect;
        const char* reason = "";
    };
    std::optional<OnLinux> onLinux;
};

struct LearnCaseGroup
{
    QString title; // for the suite's report only
    std::vector<LearnCase> cases;
    // Most groups start from a reset; some go on with the state the previous one left.
    enum class Start { afterReset, continuing };
    Start start = Start::afterReset;
};

// The groups in the order the stage runs them.
const std::vector<LearnCaseGroup>& learnCaseGroups();

// Runs the case's steps on the scene and judges it by what this desktop must show.
RowOutcome runLearnCase(LearnScene& scene, const LearnCase& learnCase);
// The two halves: the steps, then one judgement (a press judgement presses the notice).
void runLearnSteps(LearnScene& scene, const LearnCase& learnCase);
RowOutcome judgeLearnCase(LearnScene& scene, const QString& name, const LearnExpectation& expect);

using LinePrinter = std::function<void(const QString& line)>;

// The scenario stage: a fresh scene, each group after a reset, each case's line printed and
// counted.
void runLearnCheck(const std::vector<LearnCaseGroup>& groups, LearnCounters& counters,
                   const LinePrinter& print);

} // namespace quillon::diagnostics
