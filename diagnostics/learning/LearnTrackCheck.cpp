/*
 * Replays scripted edits against the real correction learner and pill, and judges each case by
 * what the pill shows and what the word lists hold. One TrackScene serves the whole run: a case's
 * steps are run, its outcome is judged and printed, then its clean-up steps follow, and state
 * carries over until a step resets it. The steps change a text in memory that the learner reads
 * from its own queue through a hook, so that text is locked. Waiting steps run the main loop,
 * which lets the learner and the pill get on with their work.
 */
#include "diagnostics/learning/LearnTrackCheck.h"

#include "core/Executor.h"
#include "core/Files.h"
#include "core/StandardOutput.h"
#include "diagnostics/support/CaseLines.h"
#include "diagnostics/support/MainLoopRun.h"
#include "learning/CorrectionRecord.h"
#include "learning/learner/NoticeTexts.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <mutex>

namespace quillon::diagnostics {
namespace {

// How long a paste step waits at most for the learner to find the pasted text or give up: its
// own finding takes 3.4 s at most; a busy desktop's field reads take their time besides.
constexpr double kPasteFindLimitSeconds = 20;
// How long a reset lets the settled watch reach the settling.
constexpr double kResetSettleSeconds = 0.3;

// The field of the command and the suite: a text in memory that the learner's test-field hook
// reads from the learner's queue; the keys and the button go straight to the learner and pill.
class MemoryField : public TrackField
{
public:
    // The hook set here captures this object, so the field must stay at one address, hence no
    // copying, and must take the hook back before it dies.
    MemoryField(LearnerHooks& hooks, CorrectionLearner& learner, pill::PillController& pill)
        : m_hooks(hooks)
        , m_learner(learner)
        , m_pill(pill)
    {
        m_hooks.testField = [this]() -> std::optional<QString> {
            std::lock_guard guard(m_lock);
            return m_text;
        };
    }
    ~MemoryField() override { m_hooks.testField = {}; }
    MemoryField(const MemoryField&) = delete;
    MemoryField& operator=(const MemoryField&) = delete;

    // An empty string is a field that was cleared, as after a send; no value at all is a field
    // that cannot be read. The learner is expected to treat the two differently.
    void show(const std::optional<QString>& text) override
    {
        std::lock_guard guard(m_lock);
        m_text = text;
    }
    void pressKey() override { m_learner.keyPressed(false); }
    void pressReturn() override { m_learner.returnPressed(); }
    void clickNotice() override { m_pill.runNoticeAction(); }

private:
    LearnerHooks& m_hooks;
    CorrectionLearner& m_learner;
    pill::PillController& m_pill;
    std::mutex m_lock;
    // Starts as an empty but readable field, not as an unreadable one.
    std::optional<QString> m_text = QString(); // guarded by m_lock
};

// Ends the running watch. The field is emptied first, so a read from then on finds no text of the
// old case, and the loop then runs for 0.3 s so that the settling can happen before the caller
// goes on.
void settleWatch(TrackScene& scene)
{
    scene.field().show(QString());
    scene.learner->settle(false);
    runMainLoop(kResetSettleSeconds);
}

// Until the learner has found the paste (and starts reading the field) or given up on it.
void waitForTheFind(TrackScene& scene)
{
    const CorrectionLearner& learner = *scene.learner;
    // Running out of time only prints a line; the step still ends normally and the case is judged
    // on whatever the learner did.
    if (!runMainLoopUntil([&learner] { return !learner.isFindingPaste(); }, kPasteFindLimitSeconds))
        printLine(QStringLiteral("    · 粘贴 %1 秒后学习器仍在字段里找粘贴的文字")
                      .arg(kPasteFindLimitSeconds));
}

void runStep(TrackScene& scene, const TrackStep& step)
{
    using Kind = TrackStep::Kind;
    TrackField& field = scene.field();
    switch (step.kind) {
    case Kind::paste:
        field.prepare();
        // The watch starts before the text appears in the field, so the learner has to find it
        // there. It is told the text with a line feed at the end, while the field shows it without
        // one.
        scene.learner->startWatching(step.text + u'\n', std::nullopt);
        field.show(step.text);
        waitForTheFind(scene);
        return;
    // Hands over the record folder and, unlike the plain paste, returns without waiting for the
    // find; the case has to put its own wait after it.
    case Kind::pasteRecorded:
        field.prepare();
        scene.learner->startWatching(step.text + u'\n', scene.recordFolder());
        field.show(step.text);
        return;
    // The text changes before the key is reported, so a read prompted by the key already finds the
    // new text.
    case Kind::type:
        field.show(step.text);
        field.pressKey();
        return;
    // Changes the text without any key, as when another page's content takes the field's place.
    case Kind::set:
        field.show(step.text);
        return;
    case Kind::clear:
        field.show(QString());
        return;
    case Kind::gone:
        field.show(std::nullopt);
        return;
    case Kind::key:
        field.pressKey();
        return;
    case Kind::returnKey:
        field.pressReturn();
        return;
    case Kind::wait:
        runMainLoop(step.seconds);
        return;
    case Kind::click:
        field.clickNotice();
        return;
    case Kind::hoverOn:
        scene.learn.pill->model().hovering = true;
        return;
    case Kind::hoverOff:
        scene.learn.pill->model().hovering = false;
        return;
    // The old watch is settled first; were it still open after the lists are reset, it could bring
    // its words into the next case.
    case Kind::reset:
        settleWatch(scene);
        resetLearnCase(scene.learn);
        return;
    case Kind::shortReset:
        settleWatch(scene);
        scene.learn.pill->reset();
        return;
    case Kind::quit:
        scene.learner->settleAllAtQuit();
        return;
    case Kind::pillReset:
        scene.learn.pill->reset();
        return;
    case Kind::showDone:
        scene.learn.pill->showDone(step.text, step.seconds);
        return;
    case Kind::noteSeen:
        Vocabulary::noteSeen(step.text);
        return;
    case Kind::learningOff:
        scene.learn.vocabulary.settings()->setObject(kAutoLearnSetting, false);
        return;
    // Any text switches the consent on and an empty one switches it off.
    case Kind::consent:
        scene.learn.hooks.consentOverride = !step.text.isEmpty();
        return;
    case Kind::makeRecordFolder:
        QDir().mkpath(scene.recordFolder());
        return;
    case Kind::removeRecord:
        QFile::remove(scene.recordFolder() + u'/' + CorrectionRecord::kFileName);
        return;
    case Kind::removeRecordFolder:
        (void)removeTree(scene.recordFolder());
        return;
    // Keeps both lists as they are now, so that a later verdict can compare them with the state
    // after the send.
    case Kind::noteReading:
        scene.reading = TrackScene::Reading{scene.learn.lists().terms, Vocabulary::terms()};
        return;
    }
}

RowOutcome judgeNotice(TrackScene& scene, const QString& label, const TrackExpectation& expect)
{
    const bool exact = expect.kind == TrackExpectation::Kind::exactNotice;
    const std::optional<QString> shown = exact ? scene.exactNotice() : scene.learn.shownNotice();
    const QStringList terms = scene.learn.lists().terms;
    // Terms are compared as an ordered list, so ZGLM, Wispr does not match Wispr, ZGLM. An
    // expected notice without a value matches only when nothing is shown.
    const bool passed = (!expect.terms || terms == *expect.terms) && shown == expect.notice;
    QString detail;
    if (!passed && exact)
        detail = u"  （预期 提示原文: " + orNone(expect.notice) + u"）";
    else if (!passed)
        detail = u"  （预期 提示: " + orNone(expect.notice) + u" 词表: " +
                 (expect.terms ? quotedList(*expect.terms) : QStringLiteral("不看")) + u"）";
    const QString noticeItem = exact ? QStringLiteral(" 提示原文:") : QStringLiteral(" 提示:");
    return {passed, QStringList{sign(passed), label, noticeItem, orNone(shown),
                                QStringLiteral(" 词表:"), quotedList(terms), detail}
                        .join(u' ')};
}

} // namespace

// Both initialisers use learn, its settler, hooks and pill, so learn has to be declared before the
// learner and the field.
TrackScene::TrackScene()
    : learner(
          std::make_shared<CorrectionLearner>(CorrectionLearner::Collaborators{learn.settler, {}}))
    , m_field(std::make_unique<MemoryField>(learn.hooks, *learner, *learn.pill))
{
}

// Settling comes first because it still writes to the field and runs the main loop; only then may
// the field go, and the record folder last.
TrackScene::~TrackScene()
{
    settleWatch(*this);
    m_field.reset();
    (void)removeTree(recordFolder());
}

// The process id in the name keeps two runs at the same time out of each other's folder.
QString TrackScene::recordFolder() const
{
    return privateTempRoot() + u"/quillon-track-record-" +
           QString::number(QCoreApplication::applicationPid());
}

QString TrackScene::doneNotice() const
{
    const pill::PillPhase& phase = learn.pill->model().phase;
    if (phase.kind != pill::PillPhase::Kind::done)
        return {};
    return CorrectionRules::termInToast(phase.text);
}

// No value in any other phase, so a done text such as the paste confirmation does not count as a
// notice.
std::optional<QString> TrackScene::exactNotice() const
{
    const pill::PillPhase& phase = learn.pill->model().phase;
    if (phase.kind != pill::PillPhase::Kind::notice)
        return std::nullopt;
    return phase.text;
}

void runTrackSteps(TrackScene& scene, const std::vector<TrackStep>& steps)
{
    for (const TrackStep& step : steps)
        runStep(scene, step);
}

RowOutcome judgeTrackCase(TrackScene& scene, const QString& label, const TrackExpectation& expect)
{
    if (expect.kind != TrackExpectation::Kind::verdict)
        return judgeNotice(scene, label, expect);
    const TrackExpectation::Verdict verdict = expect.verdict(scene);
    // A verdict without items of its own prints the mark and the label only.
    QStringList items{sign(verdict.passed), label};
    if (!verdict.items.isEmpty())
        items.append(verdict.items);
    return {verdict.passed, items.join(u' ')};
}

// Where a case has its own expectation for Linux, only that one is judged, and its reason goes
// along into the printed line.
RowOutcome judgeTrackCase(TrackScene& scene, const TrackCase& trackCase)
{
    if (!trackCase.onLinux)
        return judgeTrackCase(scene, trackCase.label, trackCase.expect);
    return withDifference(judgeTrackCase(scene, trackCase.label, trackCase.onLinux->expect), {},
                          trackCase.onLinux->reason);
}

int runLearnTrackCheck(const std::vector<TrackCase>& cases, const LinePrinter& print,
                       TraceLines trace)
{
    qint64 failures = 0;
    {
        TrackScene scene;
        // The trace quotes field text: here only the check's own fake field. The learner traces
        // from its own queue too; the lines join the case lines on the main thread.
        if (trace == TraceLines::printed)
            scene.learn.hooks.trace = [print](const QString& line) {
                // Captures print by value, because the posted call runs later than the hook that
                // posted it.
                mainExecutor().post([print, line] { print(u"    · " + line); });
            };
        for (const TrackCase& trackCase : cases) {
            runTrackSteps(scene, trackCase.steps);
            // Judged before the clean-up steps, which may reset the pill or delete the record
            // being judged. They run after a failed case too, so the next case finds the state it
            // builds on.
            const RowOutcome outcome = judgeTrackCase(scene, trackCase);
            failures += outcome.passed ? 0 : 1;
            print(outcome.line);
            runTrackSteps(scene, trackCase.afterwards);
        }
        // The scene is reset and then destroyed before the total is printed. Both run the main
        // loop for a moment, so trace lines still waiting there can come out ahead of the total.
        runStep(scene, {TrackStep::Kind::reset});
    }
    print(failures > 0 ? QString::number(failures) + u" 个不符合预期" : u"全部符合预期"_qs);
    return failures > 0 ? 1 : 0;
}

int runLearnTrackCheckCommand(const Arguments& arguments)
{
    const TraceLines trace =
        arguments.list().contains(QStringLiteral("-v")) ? TraceLines::printed : TraceLines::off;
    return runLearnTrackCheck(learnTrackCases(), printLine, trace);
}

} // namespace quillon::diagnostics
