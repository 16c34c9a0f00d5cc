#include "ControllerFixture.h"

#include "app/MainDeadline.h"
#include "app/PillAdapter.h"
#include "core/Files.h"
#include "pill/PillController.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"
#include "tests/support/ProcessMemory.h"
#include "tests/support/ReadOnlyFolder.h"

#include <QFile>
#include <QFileInfo>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace quillon::app::testing {
namespace {

QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Heap blocks written and then freed but for one in each run, as a dictation leaves its freed
// buffers among blocks still in use, where glibc cannot return them from the heap's top.
class ScatteredFreedHeap
{
public:
    static constexpr int kBlocks = 1024;
    static constexpr int kKeptEvery = 16;
    static constexpr std::size_t kBlockBytes = 16 * 1024;
    static constexpr std::int64_t kFreedBytes =
        std::int64_t(kBlocks - kBlocks / kKeptEvery) * std::int64_t(kBlockBytes);

    ScatteredFreedHeap()
    {
        std::vector<char*> blocks;
        for (int i = 0; i < kBlocks; ++i) {
            blocks.push_back(static_cast<char*>(std::malloc(kBlockBytes)));
            std::memset(blocks.back(), 1, kBlockBytes);
        }
        for (int i = 0; i < kBlocks; ++i) {
            if (i % kKeptEvery == 0)
                m_kept.push_back(blocks[i]);
            else
                std::free(blocks[i]);
        }
    }
    ~ScatteredFreedHeap()
    {
        for (char* block : m_kept)
            std::free(block);
    }
    ScatteredFreedHeap(const ScatteredFreedHeap&) = delete;
    ScatteredFreedHeap& operator=(const ScatteredFreedHeap&) = delete;

private:
    std::vector<char*> m_kept;
};

class DictationRoad : public ControllerFixture
{
protected:
    // A dictation pasted into an application that hides its fields, told on a real pill.
    std::shared_ptr<pill::PillController>
    pasteIntoHiddenFieldsOnARealPill(FieldsHidden hidden = FieldsHidden::accessibilityOn)
    {
        auto pill = pill::PillController::make();
        ControllerPorts ports = m_standIns.ports();
        ports.pill = std::make_shared<PillAdapter>(pill, m_standIns.learner);
        m_controller = std::make_shared<DictationController>(ports);
        m_standIns.postProcessing->text = "Lunch moved to Friday.";
        m_standIns.paste->decision.otherApp = "xterm";
        pasteAgain(hidden);
        return pill;
    }
    void pasteAgain(FieldsHidden hidden)
    {
        m_standIns.paste->decision.fieldsHidden = hidden;
        startRecording();
        m_controller->stopRequest();
        run(1);
    }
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
                                 "recogniser.endOfAudio",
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

TEST_F(DictationRoad, TheEndOfADictationGivesItsFreedMemoryBack)
{
    if (!quillon::testing::kGlibcHeap)
        GTEST_SKIP() << quillon::testing::kNotGlibcHeap;
    m_standIns.postProcessing->text = "Lunch moved to Friday.";
    startRecording();
    const ScatteredFreedHeap freedDuringTheDictation;
    const std::int64_t before = quillon::testing::residentAnonymousBytes();
    m_controller->stopRequest();
    run(1);
    ASSERT_EQ(phase(), DictationPhase::idle);
    const std::int64_t after = quillon::testing::residentAnonymousBytes();
    EXPECT_LT(after, before - ScatteredFreedHeap::kFreedBytes / 2)
        << "resident before the end " << before << " bytes, after " << after << "; "
        << ScatteredFreedHeap::kFreedBytes << " freed among blocks in use";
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

TEST_F(DictationRoad, ARecorderFailureIsShownWithTheRecordersOwnText)
{
    struct Case
    {
        const char* name;
        bool failStart;
        const char* key;
        const char* text;
    };
    const Case cases[] = {
        {"the start", true, "error.start", "the stand-in recorder was told to fail"},
        {"the stop", false, "error.save", "the stand-in recorder could not finish the file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_standIns.desktop->alerts.clear();
        m_standIns.recording->failStart = c.failStart;
        m_standIns.recording->failStop = !c.failStart;
        m_standIns.recording->writeVideo = false;
        m_controller->toggle();
        run(1);
        if (!c.failStart) {
            ASSERT_EQ(phase(), DictationPhase::recording);
            m_controller->stopRequest();
            run(1);
        }
        EXPECT_EQ(phase(), DictationPhase::idle);
        ASSERT_EQ(m_standIns.desktop->alerts.size(), 1u);
        EXPECT_EQ(m_standIns.desktop->alerts[0].messageKey, c.key);
        EXPECT_EQ(m_standIns.desktop->alerts[0].informative, c.text);
    }
}

// The recorder's start and stop give their failures as their Status; one that is stopped instead
// still ends its wait at once, with the stop as its failure.
TEST_F(DictationRoad, AStoppedRecorderOperationEndsItsDeadlineAtOnce)
{
    const auto stopped = []() -> Task<Status> {
        throw Cancelled();
        co_return Status();
    };
    std::optional<DeadlineOutcome> ended;
    spawn(mainExecutor(), withMainDeadline(kRecorderStopLimit, stopped()),
          [&ended](DeadlineOutcome outcome) { ended = outcome; });
    run(0.1);
    ASSERT_TRUE(ended);
    EXPECT_TRUE(ended->finished);
    ASSERT_FALSE(ended->status);
    EXPECT_EQ(ended->status.error().kind, ErrorKind::Cancelled);
    EXPECT_EQ(ended->status.error().message, "status.cancelled");
}

// A writer that failed (a full disk) leaves no half-written file to be taken for a recording;
// what the live recogniser heard still becomes the text, and the user is told after it.
TEST_F(DictationRoad, ARecorderStopWhoseWriterFailedGoesOnWithWhatWasHeardAndSaysSo)
{
    m_standIns.speech->cloud = true;
    m_standIns.recording->failStop = true;
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_EQ(trace().matching("postProcessor.run").size(), 1);
    EXPECT_TRUE(trace().matching("alert").isEmpty());
    EXPECT_EQ(trace().matching("pill.notice out.notSaved").size(), 1);
    EXPECT_TRUE(QFileInfo::exists(sessionVideo(onlySession())))
        << "the sound the recorder wrote before its writer failed is not kept";
}

// A data folder that takes no new session (here really read-only) refuses no dictation: it goes
// on outside the folder, its text is delivered, and the user is told that nothing was kept.
TEST_F(DictationRoad, AReadOnlyDataFolderStillDeliversTheTextAndSaysNothingWasKept)
{
    FileHooks files;
    files.tempRoot = m_root.filePath("private-tmp");
    ASSERT_TRUE(QDir().mkpath(files.tempRoot));
    const QString data = platform::paths::dataFolder();
    ASSERT_TRUE(QDir().mkpath(data));
    const quillon::testing::ReadOnlyFolder readOnly(data);
    if (!readOnly.readOnly())
        GTEST_SKIP() << "the data folder cannot be made read-only here: " << readOnly.why();
    m_standIns.speech->cloud = true;
    m_standIns.postProcessing->text = "Lunch moved to Friday.";
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_TRUE(trace().matching("alert").isEmpty()) << trace().calls().join("\n").toStdString();
    EXPECT_EQ(trace().matching("postProcessor.run").size(), 1);
    EXPECT_EQ(m_standIns.paste->pasteboard, "Lunch moved to Friday.\n");
    EXPECT_EQ(trace().matching("pill.notice out.notSaved").size(), 1);
    EXPECT_EQ(phase(), DictationPhase::idle);
    EXPECT_TRUE(sessionFolders().isEmpty());
}

TEST_F(DictationRoad, ARecorderStopWhoseWriterFailedWithNothingHeardLiveIsTold)
{
    m_standIns.speech->cloud = false;
    m_standIns.speech->localModel = false;
    m_standIns.recording->failStop = true;
    // The writer failed before any sound reached the file: the recorder kept none.
    m_standIns.recording->writeVideo = false;
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_TRUE(trace().matching("postProcessor.run").isEmpty());
    EXPECT_EQ(trace().matching("alert error.save").size(), 1);
    EXPECT_EQ(phase(), DictationPhase::idle);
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
    EXPECT_EQ(trace().matching("pill.notice out.transcribeFailedRetry").size(), 1);
    EXPECT_EQ(trace().matching("history.record false").size(), 1);
    EXPECT_TRUE(trace().matching("contribution.enqueue").isEmpty());
}

TEST_F(DictationRoad, AFailedTranscriptionsNoticeSaysWhatFailed)
{
    LocalisationHooks english;
    english.preferredLanguages = QStringList{QStringLiteral("en")};
    m_standIns.postProcessing->text = std::nullopt;
    m_standIns.postProcessing->transcribeError = "There is no network connection.";
    startRecording();
    m_controller->stopRequest();
    run(1);
    ASSERT_EQ(m_standIns.pill->notices.size(), 1u);
    const PillNotice& notice = m_standIns.pill->notices.front();
    EXPECT_EQ(notice.text, "Transcription failed: There is no network connection. The recording "
                           "is kept; you can transcribe it again.");
    EXPECT_TRUE(notice.wrap) << "a reason takes more than one line";
    EXPECT_EQ(notice.actionTitle, "View");
}

// A paste into a notification's reply field names, once the background read tells it, the
// application whose notification it was; a pill that meanwhile shows something else keeps it.
TEST_F(DictationRoad, ANotificationReplyIsCaptionedWithItsApplication)
{
    LocalisationHooks english;
    english.preferredLanguages = QStringList{QStringLiteral("en")};
    const QString generic = L("main.meta.pastedInto", {L("paste.notifReply")});
    const QString named = L("main.meta.pastedInto", {L("paste.notifReplyFrom", {"Signal"})});
    ASSERT_NE(generic, named);
    struct Case
    {
        const char* name;
        double readSeconds;
        std::optional<QString> shownMeanwhile;
        QString caption;
    };
    const Case cases[] = {
        {"the read ends while the caption shows", 0.5, std::nullopt, named},
        {"the pill moved on before the read ended", 0.5, QString("Copied"), "Copied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_standIns.postProcessing->text = "On my way.";
        m_standIns.paste->decision.otherApp = L("paste.notifReply");
        m_standIns.paste->decision.notificationReply = true;
        m_standIns.paste->notificationSourceName = "Signal";
        m_standIns.paste->notificationSourceSeconds = c.readSeconds;
        startRecording();
        m_controller->stopRequest();
        run(0.1);
        ASSERT_EQ(m_standIns.pill->doneText(), generic);
        if (c.shownMeanwhile)
            m_standIns.pill->showDone(*c.shownMeanwhile, 2);
        run(1);
        EXPECT_EQ(m_standIns.pill->doneText(), c.caption);
    }
}

// Signed out while the sign-in service is down, the cloud is still tried: the notice promises
// dictating on this device only when the device is what transcribes.
TEST_F(DictationRoad, TheSignInLaterNoticePromisesTheDeviceOnlyWhenItRuns)
{
    struct Case
    {
        const char* name;
        bool cloud;
        bool localModel;
        const char* notice;
    };
    const Case cases[] = {
        {"cloud, model ready", true, true, "pill.notice account.signInUnavailable"},
        {"cloud, no model", true, false, "pill.notice account.signInUnavailable"},
        {"on the device, model ready", false, true, "pill.notice account.signInLater"},
        {"on the device, no model", false, false, "pill.notice account.signInUnavailable"},
    };
    m_standIns.account->isSignedIn = false;
    m_standIns.account->serviceDown = true;
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        auto controller = std::make_shared<DictationController>(m_standIns.ports());
        m_standIns.speech->cloud = test.cloud;
        m_standIns.speech->localModel = test.localModel;
        trace().clear();
        controller->toggle();
        run();
        EXPECT_EQ(trace().matching("pill.notice account.signIn"), QStringList{test.notice});
        controller->cancelRequest();
        run(1);
    }
}

// Pasted into an application that hides its fields: the notice saying so takes the real pill at
// once instead of waiting behind the done label, which a next dictation would put off again.
TEST_F(DictationRoad, TheFieldsHiddenNoticeShowsAtOnceOverThePastedLabel)
{
    const std::shared_ptr<pill::PillController> pill = pasteIntoHiddenFieldsOnARealPill();
    ASSERT_EQ(trace().matching("paste.autoPaste").size(), 1);
    EXPECT_EQ(pill->model().phase, pill::PillPhase::notice("paste.fieldsHidden"));
    EXPECT_TRUE(pill->pendingNotices().empty());

    // Told once: the next dictation into it ends with its done label.
    run(10);
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_EQ(pill->model().phase.kind, pill::PillPhase::Kind::done);
}

// The paste check finds the text did not arrive while the pasted label still shows: the label is
// wrong, so the notice takes its place at once, and the label does not come back after it.
TEST_F(DictationRoad, AMissedPasteReplacesThePastedLabelAtOnce)
{
    auto pill = pill::PillController::make();
    ControllerPorts ports = m_standIns.ports();
    ports.pill = std::make_shared<PillAdapter>(pill, m_standIns.learner);
    m_controller = std::make_shared<DictationController>(ports);
    m_standIns.postProcessing->text = "Lunch moved to Friday.";
    startRecording();
    m_controller->stopRequest();
    run(1);
    ASSERT_EQ(pill->model().phase.kind, pill::PillPhase::Kind::done);
    ASSERT_TRUE(m_standIns.paste->scheduledCheck);

    m_standIns.paste->scheduledCheck->onMissed();
    EXPECT_EQ(pill->model().phase, pill::PillPhase::notice("paste.missed"));
    run(9); // past the notice's 8 s
    EXPECT_EQ(pill->model().phase, pill::PillPhase::idle());
}

// Each cause is told once per run: once the user turned the desktop's accessibility on, an
// application that still hides its fields gets the word that holds then.
TEST_F(DictationRoad, EachCauseOfHiddenFieldsIsToldOnce)
{
    const std::shared_ptr<pill::PillController> pill =
        pasteIntoHiddenFieldsOnARealPill(FieldsHidden::accessibilityOff);
    const struct
    {
        const char* label;
        FieldsHidden hidden;
        const char* told; // none: the dictation ends with its done label
    } pastes[] = {
        {"off again", FieldsHidden::accessibilityOff, nullptr},
        {"turned on", FieldsHidden::accessibilityOn, "paste.fieldsHidden"},
        {"on again", FieldsHidden::accessibilityOn, nullptr},
        {"off once more", FieldsHidden::accessibilityOff, nullptr},
    };
    EXPECT_EQ(pill->model().phase, pill::PillPhase::notice("paste.fieldsHiddenAXOff"));
    for (const auto& paste : pastes) {
        SCOPED_TRACE(paste.label);
        run(10);
        pasteAgain(paste.hidden);
        if (paste.told)
            EXPECT_EQ(pill->model().phase, pill::PillPhase::notice(paste.told));
        else
            EXPECT_EQ(pill->model().phase.kind, pill::PillPhase::Kind::done);
    }
}

// A dictation that fails while an earlier notice is up or waiting: the user learns at once that
// this recording failed and is kept; the earlier notice comes back after it.
TEST_F(DictationRoad, AFailedDictationsNoticeShowsAtOnceOverAnEarlierNotice)
{
    const std::shared_ptr<pill::PillController> pill = pasteIntoHiddenFieldsOnARealPill();
    ASSERT_EQ(pill->model().phase, pill::PillPhase::notice("paste.fieldsHidden"));

    // The next dictation starts while that notice is up, and cannot be transcribed.
    m_standIns.postProcessing->text = std::nullopt;
    m_standIns.postProcessing->transcribeError = "The service cannot be reached.";
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_EQ(pill->model().phase, pill::PillPhase::notice("out.transcribeFailedRetry"))
        << "the pill shows " << pill->model().phase.text.toStdString();

    run(11); // the failure's time
    EXPECT_EQ(pill->model().phase, pill::PillPhase::notice("paste.fieldsHidden"))
        << "the pill shows " << pill->model().phase.text.toStdString();
}

TEST_F(DictationRoad, APostProcessingErrorIsStoredMaskedAndShownInAnAlert)
{
    m_standIns.postProcessing->fail = true;
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_EQ(phase(), DictationPhase::idle);
    EXPECT_EQ(trace().matching("alert error.process.title").size(), 1);
    const QByteArray diagnostics =
        readFile(QDir(onlySession()).filePath(SessionFiles::kDiagnostics));
    EXPECT_TRUE(diagnostics.contains("process_error"));
    // The run's own failure, not a stand-in text for it.
    EXPECT_TRUE(diagnostics.contains(StandInPostProcessor::kFailure)) << diagnostics.toStdString();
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

TEST_F(DictationRoad, OnTheTryItStepTheOnboardingsOwnCardIsTheOnlyOne)
{
    m_standIns.onboarding->onTryItStep = true;
    m_standIns.paste->decision.frontPID = kStandInFrontPid + 1;
    startRecording();
    m_controller->stopRequest();
    run(1);
    EXPECT_EQ(m_standIns.pill->doneText(), "status.copied");
    EXPECT_FALSE(m_standIns.pill->resultCardVisible());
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

// A signal to end: the dictation under way is stopped, processed and delivered before the program
// quits, but the program waits for it no longer than its bound, nor past a second signal.
TEST_F(DictationRoad, ASignalToEndDeliversTheDictationFirstWithinItsBound)
{
    const struct
    {
        const char* name;
        double processingSeconds;
        int signalsSent;
        bool delivered;
    } cases[] = {
        {"processed within the bound", 1, 1, true},
        {"processing past the bound", kOrderlyEndLimit + 2, 1, false},
        {"a second signal", 1, 2, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        trace().clear();
        m_controller = std::make_shared<DictationController>(m_standIns.ports());
        m_standIns.postProcessing->seconds = c.processingSeconds;
        startRecording();
        for (int sent = 0; sent < c.signalsSent; ++sent)
            m_controller->endInOrder();
        run(kOrderlyEndLimit - 0.1);
        EXPECT_EQ(!trace().matching("quit").isEmpty(), c.delivered || c.signalsSent > 1)
            << trace().calls().join("\n").toStdString();
        run(0.2);
        ASSERT_FALSE(trace().matching("quit").isEmpty()) << "the program waits past its bound";
        EXPECT_TRUE(trace().inOrder({"recorder.stop", "quit"}));
        const QStringList calls = trace().calls();
        const qsizetype recorded = calls.indexOf("history.record true");
        EXPECT_EQ(recorded >= 0 && recorded < calls.indexOf("quit"), c.delivered)
            << "delivered before the quit";
        run(c.processingSeconds);
    }
    m_controller->toggle();
    EXPECT_EQ(phase(), DictationPhase::idle) << "no dictation begins while the program ends";
}

TEST_F(DictationRoad, ASignalToEndWhileIdleQuitsAtOnce)
{
    m_controller->endInOrder();
    EXPECT_EQ(trace().matching("quit").size(), 1);
}

} // namespace
} // namespace quillon::app::testing
