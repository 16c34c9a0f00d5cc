#include "ControllerFixture.h"

namespace quillon::app::testing {
namespace {

enum class Entry { toggle, startRequest, stopRequest, cancelRequest };

const char* entryName(Entry entry)
{
    switch (entry) {
    case Entry::toggle:
        return "toggle";
    case Entry::startRequest:
        return "start request";
    case Entry::stopRequest:
        return "stop request";
    case Entry::cancelRequest:
        return "cancel request";
    }
    // Reached only by a value outside the enumeration; with no default case, a compiler can still
    // warn about an enumerator left out above.
    return "";
}

// What a press does in a state: whether it beeps, the state once the work it started has run
// (steps that take no time included), and how the dictation under way ends (processed, parked
// as cancelled, or neither).
struct PressCase
{
    DictationPhase state;
    Entry entry;
    bool beeps;
    DictationPhase right;
    bool processed;
    bool parked;
};

class DictationStates : public ControllerFixture
{
protected:
    // Puts the controller into the state; the slow steps take 5 s so that it stays there.
    void enter(DictationPhase state)
    {
        // All three delays are written on every call, so a 5 s delay left by the previous case
        // cannot hold up this one. The controller must be idle here, because the toggle below
        // would otherwise not begin a dictation.
        m_standIns.recording->startSeconds = state == DictationPhase::starting ? 5 : 0;
        m_standIns.recording->stopSeconds = state == DictationPhase::stopping ? 5 : 0;
        m_standIns.postProcessing->seconds = state == DictationPhase::processing ? 5 : 0;
        if (state == DictationPhase::idle)
            return;
        m_controller->toggle();
        run();
        // Starting and recording need only the toggle. The two later states need a stop as well,
        // and the 5 s delay decides where it halts: in stopping if the recorder is slow, in
        // processing if only the post-processing is.
        if (state != DictationPhase::starting && state != DictationPhase::recording) {
            m_controller->stopRequest();
            run();
        }
        // A failed ASSERT returns from this helper only, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to end the test too.
        ASSERT_EQ(phase(), state);
    }

    void press(Entry entry)
    {
        switch (entry) {
        case Entry::toggle:
            m_controller->toggle();
            break;
        case Entry::startRequest:
            m_controller->startRequest();
            break;
        case Entry::stopRequest:
            m_controller->stopRequest();
            break;
        case Entry::cancelRequest:
            m_controller->cancelRequest();
            break;
        }
    }
};

TEST_F(DictationStates, EveryEntryPointInEveryState)
{
    using P = DictationPhase;
    // A request made during starting leaves the phase alone at first and takes effect once the
    // start is over: starting / stop request still shows starting right after the press, yet ends
    // processed.
    const PressCase cases[] = {
        {P::idle, Entry::toggle, false, P::recording, false, false},
        {P::idle, Entry::startRequest, false, P::recording, false, false},
        {P::idle, Entry::stopRequest, false, P::idle, false, false},
        {P::idle, Entry::cancelRequest, false, P::idle, false, false},
        {P::starting, Entry::toggle, true, P::starting, false, false},
        {P::starting, Entry::startRequest, false, P::starting, false, false},
        {P::starting, Entry::stopRequest, false, P::starting, true, false},
        {P::starting, Entry::cancelRequest, false, P::starting, false, true},
        {P::recording, Entry::toggle, false, P::idle, true, false},
        {P::recording, Entry::startRequest, false, P::recording, false, false},
        {P::recording, Entry::stopRequest, false, P::idle, true, false},
        {P::recording, Entry::cancelRequest, false, P::idle, false, true},
        {P::stopping, Entry::toggle, true, P::stopping, true, false},
        {P::stopping, Entry::startRequest, false, P::stopping, true, false},
        {P::stopping, Entry::stopRequest, false, P::stopping, true, false},
        {P::stopping, Entry::cancelRequest, false, P::stopping, true, false},
        {P::processing, Entry::toggle, true, P::processing, true, false},
        {P::processing, Entry::startRequest, false, P::processing, true, false},
        {P::processing, Entry::stopRequest, false, P::processing, true, false},
        {P::processing, Entry::cancelRequest, false, P::processing, true, false},
    };
    for (const PressCase& pressCase : cases) {
        SCOPED_TRACE(phaseName(pressCase.state).toStdString() + " / " + entryName(pressCase.entry));
        m_standIns.postProcessing->seconds = 0;
        ASSERT_NO_FATAL_FAILURE(enter(pressCase.state));
        // Drops the calls made while entering the state, so that the counts below belong to the
        // press.
        trace().clear();
        press(pressCase.entry);
        run();
        EXPECT_EQ(trace().matching("beep").size(), pressCase.beeps ? 1 : 0);
        EXPECT_EQ(phase(), pressCase.right);
        // Outlasts the 5 s steps, so that a stop or cancel held back during the start has been
        // carried out as well.
        run(20);
        // In the processing state the post-processor was called before the trace was cleared, so
        // that run is added back: 0 traced + 1 = 1. A second run caused by the press would give 2
        // and fail.
        EXPECT_EQ(trace().matching("postProcessor.run").size() +
                      (pressCase.state == DictationPhase::processing ? 1 : 0),
                  pressCase.processed ? 1 : 0);
        EXPECT_EQ(trace().matching("pill.notice cancel.notice").size(), pressCase.parked ? 1 : 0);
        // Leave no recording behind for the next case.
        if (phase() != DictationPhase::idle) {
            m_controller->stopRequest();
            run(20);
        }
        ASSERT_EQ(phase(), DictationPhase::idle);
        run(61);
    }
}

TEST_F(DictationStates, CancelWhileStartingWinsOverStop)
{
    m_standIns.recording->startSeconds = 1;
    m_controller->toggle();
    run();
    // Both requests arrive while the 1 s start is still pending, with no run() between them; the
    // later cancel must replace the noted stop, leaving one notice and no processing.
    m_controller->stopRequest();
    m_controller->cancelRequest();
    run(2);
    EXPECT_EQ(phase(), DictationPhase::idle);
    EXPECT_TRUE(trace().matching("postProcessor.run").isEmpty());
    EXPECT_EQ(trace().matching("pill.notice cancel.notice").size(), 1);
}

TEST_F(DictationStates, AStopRunsOnceWhateverAsks)
{
    startRecording();
    // Four ways to end the recording follow one another with no run() between them, so the later
    // ones arrive before the first stop can finish. One stop, one processing run and one history
    // entry must come of them all.
    m_controller->stopRequest();
    m_controller->toggle();
    spawn(mainExecutor(), m_controller->stopRecording());
    m_controller->quit();
    run(5);
    EXPECT_EQ(trace().matching("recorder.stop").size(), 1);
    EXPECT_EQ(trace().matching("postProcessor.run").size(), 1);
    EXPECT_EQ(trace().matching("history.record").size(), 1);
}

TEST_F(DictationStates, ARecorderStartThatNeverEndsFailsAtItsDeadline)
{
    m_standIns.recording->startSeconds = 1000;
    m_controller->toggle();
    // The two runs bracket the deadline: half a second before it the start is still pending, half
    // a second after it the start has failed.
    run(kRecorderStartLimit - 0.5);
    EXPECT_EQ(phase(), DictationPhase::starting);
    run(1);
    EXPECT_EQ(phase(), DictationPhase::idle);
    EXPECT_EQ(trace().matching("alert error.start").size(), 1);
    m_standIns.recording->startSeconds = 0;
    // A new dictation must be able to begin although the abandoned start is still pending. The
    // phase is checked without run(), so toggle() itself has to set it.
    m_controller->toggle();
    EXPECT_EQ(phase(), DictationPhase::starting);
    // The abandoned start ends in its own time, so nothing is left suspended.
    run(1000);
}

TEST_F(DictationStates, StartingAdvancesThePasteCheckAndDropsTheMissedNoticeBeforeThePhase)
{
    m_controller->toggle();
    // No run() comes before this check: all three calls must be made within toggle() itself, in
    // this order.
    EXPECT_TRUE(trace().inOrder(
        {"paste.newRecordingStarting", "pill.dropNotice 39511", "pill.phase starting"}));
}

TEST_F(DictationStates, BusyForTwentySecondsAfterIdleAndWhileACardShows)
{
    run(30);
    EXPECT_FALSE(m_controller->isBusy());
    startRecording();
    m_controller->stopRequest();
    run();
    ASSERT_EQ(phase(), DictationPhase::idle);
    // 19.9 s and then 0.2 s more land on either side of the twenty-second limit, at 19.9 and 20.1
    // s after idle.
    run(19.9);
    EXPECT_TRUE(m_controller->isBusy());
    run(0.2);
    EXPECT_FALSE(m_controller->isBusy());
    // The limit has passed and no dictation is under way, so the card alone makes the controller
    // busy.
    m_standIns.pill->showResultCard("text", "/somewhere");
    EXPECT_TRUE(m_controller->isBusy());
}

TEST_F(DictationStates, ScreenContextIsReadAtKeyDownOnlyWhenTheCloudIsAllowed)
{
    for (const bool cloud : {false, true}) {
        SCOPED_TRACE(cloud);
        trace().clear();
        m_standIns.speech->cloud = cloud;
        m_controller->toggle();
        run();
        EXPECT_EQ(trace().matching("screenContext.start").size(), cloud ? 1 : 0);
        EXPECT_EQ(trace().matching("speech.startCloud").size(), cloud ? 1 : 0);
        if (cloud) {
            // The cloud session waits for this very read before its first message.
            ASSERT_TRUE(m_standIns.accessibility->lastScreenContext);
            EXPECT_EQ(m_standIns.speech->cloudScreenContext,
                      m_standIns.accessibility->lastScreenContext);
        }
        // Back to idle, so that the toggle of the next pass starts a dictation instead of stopping
        // this one.
        m_controller->cancelRequest();
        run(61);
    }
}

TEST_F(DictationStates, TheNoteOfTheAccountShowsOnlyInIdle)
{
    m_controller->showNote("hello");
    EXPECT_EQ(m_standIns.pill->doneText(), "hello");
    startRecording();
    // While recording, the note is discarded and the earlier text stays.
    m_controller->showNote("dropped");
    EXPECT_EQ(m_standIns.pill->doneText(), "hello");
}

TEST_F(DictationStates, AMissingScreenPermissionEndsTheStartAndTheAccessibilityAlertShowsOnce)
{
    m_standIns.desktop->screenCapture = false;
    m_controller->toggle();
    run();
    EXPECT_EQ(phase(), DictationPhase::idle);
    EXPECT_TRUE(trace().inOrder({"desktop.requestScreenCapture", "alert perm.screen.title"}));

    m_standIns.desktop->screenCapture = true;
    m_standIns.accessibility->isTrusted = false;
    m_standIns.desktop->alertAnswer = 1; // later: the start goes on
    startRecording();
    m_controller->cancelRequest();
    run(61);
    m_controller->toggle();
    run();
    // The trace was not cleared between the two starts, so a count of 1 means that the second
    // start, with the accessibility permission still missing, did not ask again.
    EXPECT_EQ(trace().matching("alert perm.ax.title").size(), 1);
}

} // namespace
} // namespace quillon::app::testing
