#include "ControllerFixture.h"

#include "services/SessionFiles.h"

#include <QFile>

namespace quillon::app::testing {
namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

class DictationRoad : public ControllerFixture
{
};

TEST_F(DictationRoad, AWholeDictationToTheCapAndBackToIdle)
{
    m_standIns.speech->cloud = true;
    m_standIns.speech->maxSeconds = 12;
    m_standIns.postProcessing->text = "Hello world, this is a dictation.";
    startRecording();
    // Speaking on: the levels stay loud, so the cap stop waits for its 3 s.
    for (int i = 0; i < 5; ++i)
        m_standIns.pill->pushLevel(0.8);
    run(7);
    EXPECT_EQ(m_standIns.pill->elapsed, 7);
    EXPECT_EQ(m_standIns.pill->remaining, 5);
    EXPECT_EQ(trace().matching("cue countdown").size(), 1);
    run(5); // the cap at 12 s
    EXPECT_EQ(phase(), DictationPhase::recording);
    run(2.9);
    EXPECT_EQ(phase(), DictationPhase::recording);
    run(0.3);
    EXPECT_EQ(phase(), DictationPhase::idle);
    EXPECT_EQ(trace().matching("cue countdown").size(), 1);

    EXPECT_TRUE(trace().inOrder({"tone.start",
                                 "webax.prepare true",
                                 "pill.phase processing pill.saving",
                                 "onboarding.talkKeyReleased",
                                 "ducker.restore",
                                 "cue stop",
                                 "tracker.stop",
                                 "webax.setRecording true",
                                 "liveShots.stop",
                                 "stills.stop",
                                 "stills.removeLitFiles",
                                 "recorder.stop",
                                 "pill.phase processing progress.processing",
                                 "postProcessor.run",
                                 "paste.set",
                                 "focus.decideNow",
                                 "learner.settle false",
                                 "paste.autoPaste false",
                                 "learner.startWatching",
                                 "pasteCheck.schedule",
                                 "pill.phase idle",
                                 "onboarding.dictationFinished",
                                 "history.record true",
                                 "telemetry recording",
                                 "contribution.enqueue",
                                 "pill.done status.pasted",
                                 "contribution.removeMarker",
                                 "webax.dictationFinished"}))
        << trace().calls().join("\n").toStdString();
    EXPECT_EQ(m_standIns.paste->pasteboard, "Hello world, this is a dictation.\n");

    const QDir session(onlySession());
    for (const QString& name :
         {SessionFiles::kVideo, SessionFiles::kRecordingId, SessionFiles::kRawEvents,
          SessionFiles::kMeta, SessionFiles::kTranscript, SessionFiles::kSession,
          SessionFiles::kDiagnostics})
        EXPECT_TRUE(session.exists(name)) << name.toStdString();
    EXPECT_EQ(readFile(session.filePath(SessionFiles::kRawEvents)), "[]");
    EXPECT_EQ(readFile(session.filePath(SessionFiles::kMeta)),
              R"({"startedAt":"2026-01-01T00:00:00Z","videoWidth":1920,"videoHeight":1080,)"
              R"("displayName":"Stand-in"})");
    EXPECT_EQ(readFile(session.filePath(SessionFiles::kRecordingId)).size(), 36);
    const QByteArray diag = readFile(session.filePath(SessionFiles::kDiagnostics));
    for (const char* key : {"\"paste\" : \"auto\"", "\"paste_claim\" : \"pasted\"", "\"target\"",
                            "\"screenshots\" : 0", "\"total\"", "\"stop\""})
        EXPECT_TRUE(diag.contains(key)) << key;
    EXPECT_EQ(RecordingDiag::current(), nullptr);
    EXPECT_TRUE(m_controller->flash());
    run(4);
    EXPECT_FALSE(m_controller->flash());
}

TEST_F(DictationRoad, AtTheCapAQuietVoiceStopsAtTheNextTenthOfASecond)
{
    m_standIns.speech->cloud = true;
    m_standIns.speech->maxSeconds = 12;
    startRecording();
    m_standIns.pill->pushLevel(0.1);
    run(12);
    EXPECT_EQ(phase(), DictationPhase::recording);
    run(0.15);
    EXPECT_NE(phase(), DictationPhase::recording);
}

TEST_F(DictationRoad, CountdownRulesByCap)
{
    struct Case
    {
        int cap, remaining;
        bool shown;
    };
    const Case cases[] = {{10, 5, true},    {10, 6, false},    {120, 40, true}, {120, 41, false},
                          {3600, 60, true}, {3600, 61, false}, {14, 5, true},   {15, 5, true},
                          {15, 6, false},   {179, 59, true},   {180, 60, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.cap) + " " + std::to_string(c.remaining));
        EXPECT_EQ(countdownShown(c.cap, c.remaining), c.shown);
    }
}

TEST_F(DictationRoad, WithFinishSoundOffTheCountdownHasNoCue)
{
    m_defaults->setBool("finishSound", false);
    m_standIns.speech->cloud = true;
    m_standIns.speech->maxSeconds = 10;
    startRecording();
    run(6);
    EXPECT_EQ(m_standIns.pill->remaining, 4);
    EXPECT_TRUE(trace().matching("cue countdown").isEmpty());
}

TEST_F(DictationRoad, ARecorderStopWithoutAVideoIsASaveFailure)
{
    m_standIns.recording->failStop = true;
    m_standIns.recording->writeVideo = false;
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_EQ(phase(), DictationPhase::idle);
    EXPECT_EQ(trace().matching("alert error.save").size(), 1);
    EXPECT_TRUE(trace().matching("postProcessor.run").isEmpty());
    const QDir session(onlySession());
    EXPECT_TRUE(session.exists(SessionFiles::kRawEvents));
    EXPECT_FALSE(readFile(session.filePath(SessionFiles::kMeta)).contains("displayName"));
}

TEST_F(DictationRoad, ARecorderStopThatFailsAfterWritingTheVideoGoesOn)
{
    m_standIns.recording->failStop = true;
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_EQ(trace().matching("postProcessor.run").size(), 1);
    EXPECT_TRUE(trace().matching("alert").isEmpty());
}

TEST_F(DictationRoad, AnUnreadableSessionFileIsNeitherPutOnThePasteboardNorPasted)
{
    m_standIns.postProcessing->writeSessionFile = false;
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_EQ(phase(), DictationPhase::idle);
    EXPECT_TRUE(m_standIns.paste->pasteboard.isEmpty());
    EXPECT_TRUE(trace().matching("paste.autoPaste").isEmpty());
    EXPECT_EQ(trace().matching("pill.notice status.resultUnreadable").size(), 1);
    EXPECT_EQ(trace().matching("history.record false").size(), 1);
}

TEST_F(DictationRoad, NothingSaidAndFailedTranscriptionsEndTheirOwnWay)
{
    m_standIns.postProcessing->text = std::nullopt;
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_EQ(m_standIns.pill->doneText(), "status.nothing");
    EXPECT_TRUE(trace().matching("history.record").isEmpty());
    EXPECT_EQ(trace().matching("contribution.enqueue").size(), 1);

    trace().clear();
    m_standIns.postProcessing->transcribeError = "no network";
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_EQ(trace().matching("pill.notice out.failedKept").size(), 1);
    EXPECT_EQ(trace().matching("history.record false").size(), 1);
    EXPECT_TRUE(trace().matching("contribution.enqueue").isEmpty());
}

TEST_F(DictationRoad, APostProcessingErrorIsStoredMaskedAndShownInAnAlert)
{
    m_standIns.postProcessing->fail = true;
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_EQ(phase(), DictationPhase::idle);
    EXPECT_EQ(trace().matching("alert error.process.title").size(), 1);
    EXPECT_TRUE(readFile(QDir(onlySession()).filePath(SessionFiles::kDiagnostics))
                    .contains("process_error"));
}

TEST_F(DictationRoad, SlowProcessingSendsOneSlowEventWhileItsRecordIsCurrent)
{
    m_standIns.postProcessing->seconds = 31;
    startRecording();
    m_controller->stopRequest();
    run(40);
    int slow = 0;
    for (const auto& [type, props] : m_standIns.records->events)
        slow += type == "error" && props.value("code").toString() == "slow" ? 1 : 0;
    EXPECT_EQ(slow, 1);

    m_standIns.postProcessing->seconds = 1;
    m_standIns.records->events.clear();
    startRecording();
    m_controller->stopRequest();
    run(40);
    for (const auto& [type, props] : m_standIns.records->events)
        EXPECT_NE(type, "error");
}

TEST_F(DictationRoad, APasteThatTheFocusMovedAwayFromOpensTheCard)
{
    m_standIns.paste->decision.frontPID = kStandInFrontPid + 1;
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_TRUE(trace().matching("paste.autoPaste").isEmpty());
    EXPECT_EQ(m_standIns.pill->doneText(), "status.copied");
    EXPECT_TRUE(m_standIns.pill->resultCardVisible());
    EXPECT_TRUE(readFile(QDir(onlySession()).filePath(SessionFiles::kDiagnostics))
                    .contains("\"focus_moved\" : true"));
}

TEST_F(DictationRoad, ABlindPasteNeverReadWaitsThreeTenthsAndOpensTheCard)
{
    m_standIns.paste->decision = {FocusAction::blindPaste, kStandInFrontPid};
    m_standIns.paste->targetReadsAfter = std::nullopt;
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_TRUE(m_standIns.pill->resultCardVisible());
    const QByteArray diag = readFile(QDir(onlySession()).filePath(SessionFiles::kDiagnostics));
    EXPECT_TRUE(diag.contains("\"paste_claim\" : \"pending\"")) << diag.toStdString();
    EXPECT_TRUE(diag.contains("\"paste_claim_wait_ms\" : 300")) << diag.toStdString();
}

TEST_F(DictationRoad, ABlindPasteReadAfterATenthIsClaimed)
{
    m_standIns.paste->decision = {FocusAction::blindPaste, kStandInFrontPid};
    m_standIns.paste->targetReadsAfter = 0.1;
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_FALSE(m_standIns.pill->resultCardVisible());
    const QByteArray diag = readFile(QDir(onlySession()).filePath(SessionFiles::kDiagnostics));
    EXPECT_TRUE(diag.contains("\"paste_claim\" : \"pasted\"")) << diag.toStdString();
    EXPECT_TRUE(diag.contains("\"paste_claim_wait_ms\" : 100")) << diag.toStdString();
}

TEST_F(DictationRoad, PasteLastWaitsForTheKeysToBeReleased)
{
    m_controller->pasteLast();
    EXPECT_EQ(trace().matching("beep").size(), 1);

    startRecording();
    m_controller->stopRequest();
    run(1);
    trace().clear();
    m_standIns.desktop->modifiersHeldChecks = 100;
    m_controller->pasteLast();
    run(1.4);
    EXPECT_TRUE(trace().matching("paste.autoPaste").isEmpty());
    run(0.2);
    EXPECT_EQ(trace().matching("paste.autoPaste false").size(), 1);
}

TEST_F(DictationRoad, QuitWhileRecordingStopsAndProcessesFirst)
{
    startRecording();
    m_controller->quit();
    run(1);
    EXPECT_TRUE(
        trace().inOrder({"recorder.stop", "postProcessor.run", "history.record true", "quit"}));
}

} // namespace
} // namespace quillon::app::testing
