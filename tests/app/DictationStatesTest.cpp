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
        standIns.recording->startSeconds = state == DictationPhase::starting ? 5 : 0;
        standIns.recording->stopSeconds = state == DictationPhase::stopping ? 5 : 0;
        standIns.postProcessing->seconds = state == DictationPhase::processing ? 5 : 0;
        if (state == DictationPhase::idle)
            return;
        controller->toggle();
        run();
        if (state != DictationPhase::starting && state != DictationPhase::recording) {
            controller->stopRequest();
            run();
        }
        ASSERT_EQ(phase(), state);
    }

    void press(Entry entry)
    {
        switch (entry) {
        case Entry::toggle:
            controller->toggle();
            break;
        case Entry::startRequest:
            controller->startRequest();
            break;
        case Entry::stopRequest:
            controller->stopRequest();
            break;
        case Entry::cancelRequest:
            controller->cancelRequest();
            break;
        }
    }
};

TEST_F(DictationStates, EveryEntryPointInEveryState)
{
    using P = DictationPhase;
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
        standIns.postProcessing->seconds = 0;
        ASSERT_NO_FATAL_FAILURE(enter(pressCase.state));
        trace().clear();
        press(pressCase.entry);
        run();
        EXPECT_EQ(trace().matching("beep").size(), pressCase.beeps ? 1 : 0);
        EXPECT_EQ(phase(), pressCase.right);
        run(20);
        EXPECT_EQ(trace().matching("postProcessor.run").size() +
                      (pressCase.state == DictationPhase::processing ? 1 : 0),
                  pressCase.processed ? 1 : 0);
        EXPECT_EQ(trace().matching("pill.notice cancel.notice").size(), pressCase.parked ? 1 : 0);
        // Leave no recording behind for the next case.
        if (phase() != DictationPhase::idle) {
            controller->stopRequest();
            run(20);
        }
        ASSERT_EQ(phase(), DictationPhase::idle);
        run(61);
    }
}

TEST_F(DictationStates, CancelWhileStartingWinsOverStop)
{
    standIns.recording->startSeconds = 1;
    controller->toggle();
    run();
    controller->stopRequest();
    controller->cancelRequest();
    run(2);
    EXPECT_EQ(phase(), DictationPhase::idle);
    EXPECT_TRUE(trace().matching("postProcessor.run").isEmpty());
    EXPECT_EQ(trace().matching("pill.notice cancel.notice").size(), 1);
}

TEST_F(DictationStates, AStopRunsOnceWhateverAsks)
{
    startRecording();
    controller->stopRequest();
    controller->toggle();
    spawn(mainExecutor(), controller->stopRecording());
    controller->quit();
    run(5);
    EXPECT_EQ(trace().matching("recorder.stop").size(), 1);
    EXPECT_EQ(trace().matching("postProcessor.run").size(), 1);
    EXPECT_EQ(trace().matching("history.record").size(), 1);
}

TEST_F(DictationStates, ARecorderStartThatNeverEndsFailsAtItsDeadline)
{
    standIns.recording->startSeconds = 1000;
    controller->toggle();
    run(kRecorderStartLimit - 0.5);
    EXPECT_EQ(phase(), DictationPhase::starting);
    run(1);
    EXPECT_EQ(phase(), DictationPhase::idle);
    EXPECT_EQ(trace().matching("alert error.start").size(), 1);
    standIns.recording->startSeconds = 0;
    controller->toggle();
    EXPECT_EQ(phase(), DictationPhase::starting);
    // The abandoned start ends in its own time, so nothing is left suspended.
    run(1000);
}

TEST_F(DictationStates, StartingAdvancesThePasteCheckAndDropsTheMissedNoticeBeforeThePhase)
{
    controller->toggle();
    EXPECT_TRUE(trace().inOrder(
        {"paste.newRecordingStarting", "pill.dropNotice 39511", "pill.phase starting"}));
}

TEST_F(DictationStates, BusyForTwentySecondsAfterIdleAndWhileACardShows)
{
    run(30);
    EXPECT_FALSE(controller->isBusy());
    startRecording();
    controller->stopRequest();
    run();
    ASSERT_EQ(phase(), DictationPhase::idle);
    run(19.9);
    EXPECT_TRUE(controller->isBusy());
    run(0.2);
    EXPECT_FALSE(controller->isBusy());
    standIns.pill->showResultCard("text", "/somewhere");
    EXPECT_TRUE(controller->isBusy());
}

TEST_F(DictationStates, ScreenContextIsReadAtKeyDownOnlyWhenTheCloudIsAllowed)
{
    for (const bool cloud : {false, true}) {
        SCOPED_TRACE(cloud);
        trace().clear();
        standIns.speech->cloud = cloud;
        controller->toggle();
        run();
        EXPECT_EQ(trace().matching("screenContext.start").size(), cloud ? 1 : 0);
        EXPECT_EQ(trace().matching("speech.startCloud").size(), cloud ? 1 : 0);
        if (cloud) {
            // The cloud session waits for this very read before its first message.
            ASSERT_TRUE(standIns.accessibility->lastScreenContext);
            EXPECT_EQ(standIns.speech->cloudScreenContext,
                      standIns.accessibility->lastScreenContext);
        }
        controller->cancelRequest();
        run(61);
    }
}

TEST_F(DictationStates, TheNoteOfTheAccountShowsOnlyInIdle)
{
    controller->showNote("hello");
    EXPECT_EQ(standIns.pill->doneText(), "hello");
    startRecording();
    controller->showNote("dropped");
    EXPECT_EQ(standIns.pill->doneText(), "hello");
}

TEST_F(DictationStates, AMissingScreenPermissionEndsTheStartAndTheAccessibilityAlertShowsOnce)
{
    standIns.desktop->screenCapture = false;
    controller->toggle();
    run();
    EXPECT_EQ(phase(), DictationPhase::idle);
    EXPECT_TRUE(trace().inOrder({"desktop.requestScreenCapture", "alert perm.screen.title"}));

    standIns.desktop->screenCapture = true;
    standIns.accessibility->isTrusted = false;
    standIns.desktop->alertAnswer = 1; // later: the start goes on
    startRecording();
    controller->cancelRequest();
    run(61);
    controller->toggle();
    run();
    EXPECT_EQ(trace().matching("alert perm.ax.title").size(), 1);
}

} // namespace
} // namespace quillon::app::testing
