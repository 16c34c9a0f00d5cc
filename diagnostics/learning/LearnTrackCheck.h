#pragma once
// The learned-word tracking check: scripted pastes into a fake field that the real correction
// learner watches through its test-field hook, with the same calls the key monitor and the paste
// path make, judged by what the real pill shows and what the isolated vocabulary holds. The case
// table is data; one interpreter runs a case for the command and for the test suite alike.

#include "diagnostics/support/Arguments.h"
#include "diagnostics/learning/LearnCheckSupport.h"
#include "diagnostics/learning/LearnScenarios.h"
#include "learning/learner/CorrectionLearner.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::diagnostics {

struct TrackStep
{
    enum class Kind {
        paste, // the learner starts watching `text`, the field shows it, the learner finds it
        pasteRecorded, // as paste, with the record folder, and no wait
        type,          // the field becomes `text`, then a key
        set,           // the field becomes `text` with no key
        clear,         // the field is emptied with no key (the application sent it)
        gone,          // the field can no longer be read
        key,           // a key, the field unchanged
        returnKey,     // Return
        wait,          // the main run loop for `seconds`
        click,         // the button of the notice on show
        hoverOn,       // the pointer rests on the pill
        hoverOff,      // the pointer leaves it
        reset,         // the watch settled, every list emptied, learning on, the pill idle
        shortReset,    // the watch settled and the pill idle; the lists stay
        quit,          // the learner settles everything as at the application's quit
        pillReset,     // the pill idle
        showDone,      // the pill's done state with `text` for `seconds`
        noteSeen,      // `text` recorded as seen once
        learningOff,   // automatic learning switched off
        consent,       // the user contributes recordings, or not (`text` "on" or empty)
        makeRecordFolder,
        removeRecord,       // the record file in the record folder
        removeRecordFolder, // the record folder and what it holds
        noteReading,        // the terms and the words handed to recognition noted for later
    };
    Kind kind = Kind::wait;
    QString text;
    double seconds = 0;
};

class TrackScene;

// The field a case edits, and the user's hands on it: held in memory and read through the
// learner's test-field hook for the command and the suite, a real application's field on the
// real desktop. Main thread only.
class TrackField
{
public:
    virtual ~TrackField() = default;
    // Before a paste: the field is there to paste into (a window that went is back, in front).
    virtual void prepare() {}
    // The field shows `text`; none: it can no longer be read (its window went).
    virtual void show(const std::optional<QString>& text) = 0;
    // A key that leaves the text as it is, and Return, pressed in the field.
    virtual void pressKey() = 0;
    virtual void pressReturn() = 0;
    // The button of the notice on show.
    virtual void clickNotice() = 0;
};

struct TrackExpectation
{
    enum class Kind {
        notice,      // the notice as the learner's terms read it, and the terms when given
        exactNotice, // the notice's text exactly as shown, and the terms when given
        verdict,     // `verdict` holds; its items follow the label
    };
    struct Verdict
    {
        bool passed = false;
        QString items;
    };
    Kind kind = Kind::notice;
    std::optional<QString> notice;    // none: no notice may show
    std::optional<QStringList> terms; // none: not compared
    std::function<Verdict(TrackScene&)> verdict;
};

struct TrackCase
{
    QString label;
    std::vector<TrackStep> steps;
    TrackExpectation expect;
    // Run after the judgement, before the next case.
    std::vector<TrackStep> afterwards;
    // What this desktop shows instead, where its language tools differ from the ones the case
    // was written for, and why.
    struct OnLinux
    {
        TrackExpectation expect;
        const char* reason = "";
    };
    std::optional<OnLinux> onLinux;
};

// The learner over the learn check's scene, watching a field held in memory unless another
// is put in its place.
class TrackScene
{
public:
    TrackScene();
    ~TrackScene();
    TrackScene(const TrackScene&) = delete;
    TrackScene& operator=(const TrackScene&) = delete;

    LearnScene learn;
    std::shared_ptr<CorrectionLearner> learner;

    // What the lists held at a noteReading step.
    struct Reading
    {
        QStringList terms;
        QStringList recognised;
    };
    std::optional<Reading> reading;

    TrackField& field() { return *m_field; }
    // Another field in place of the one held in memory; the learner then reads it as it reads
    // any application's.
    void useField(std::unique_ptr<TrackField> field) { m_field = std::move(field); }
    // "quillon-track-record-<pid>" in the private temporary root.
    QString recordFolder() const;
    // The text of the pill's done state as the learner's terms read it; empty in other states.
    QString doneNotice() const;
    // The notice on show exactly as shown; none when no notice shows.
    std::optional<QString> exactNotice() const;

private:
    std::unique_ptr<TrackField> m_field;
};

void runTrackSteps(TrackScene& scene, const std::vector<TrackStep>& steps);
// Judged by what this desktop must show, or by the expectation given.
RowOutcome judgeTrackCase(TrackScene& scene, const TrackCase& trackCase);
RowOutcome judgeTrackCase(TrackScene& scene, const QString& label, const TrackExpectation& expect);

// The 50 cases in the order they run.
const std::vector<TrackCase>& learnTrackCases();

// Whether the learner's trace lines are printed among the case lines.
enum class TraceLines { off, printed };

// Runs the cases on a fresh scene, prints each line and the summary; status 0 when every case
// held, else 1.
int runLearnTrackCheck(const std::vector<TrackCase>& cases, const LinePrinter& print,
                       TraceLines trace = TraceLines::off);
// "--learn-track-check [-v]": with "-v" the learner's trace lines are printed too.
int runLearnTrackCheckCommand(const Arguments& arguments);

} // namespace quillon::diagnostics
