// The stop of a recording, in its fixed order, and the hand-over to post-processing.

#include "app/DictationController.h"
#include "app/MainDeadline.h"

#include "core/Files.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"

#include <QDir>
#include <QFileInfo>

namespace quillon::app {

namespace {

// The wait for still captures of the other displays still being written.
constexpr double kStillsWait = 3.0;
constexpr double kStillsPoll = 0.05;
constexpr double kSlowProcessingSeconds = 30.0;

// One encoder for the side files: compact, ISO 8601 dates, "/" escaped.
const JsonWriteOptions kSideFileJson{.sortedKeys = false, .pretty = false, .escapeSlashes = true};

} // namespace

SessionMeta DictationController::buildMeta(const ScreenRecording& recorder,
                                           bool withDisplayName) const
{
    const QSize size = recorder.videoSize();
    return {m_startedAt, size.width(), size.height(),
            withDisplayName ? recorder.displayName() : std::nullopt};
}

void DictationController::writeSideFiles(const QString& folder,
                                         const std::vector<InputEvent>& events,
                                         const SessionMeta& meta, RecordingDiag* diag) const
{
    JsonArray list;
    list.reserve(events.size());
    for (const InputEvent& event : events)
        list.push_back(event.toJson());
    const QDir dir(folder);
    // Best effort: a session that cannot take these files still goes on, but says so.
    const Status written =
        writeAtomically(dir.filePath(SessionFiles::kRawEvents), writeJson(list, kSideFileJson));
    if (!written && diag)
        diag->setMasked(written.error().message, QStringLiteral("raw_events_error"));
    writeAtomically(dir.filePath(SessionFiles::kMeta), writeJson(meta.toJson(), kSideFileJson));
}

Task<void> DictationController::stopRecording()
{
    // A stop runs once: key-up, the cap and a quit may all ask, and only the first finds the
    // state recording; the state is stopping before the first suspension below.
    if (!m_recorder || !m_tracker || !m_sessionDir || m_state.phase != DictationPhase::recording)
        co_return;
    const std::optional<FrontApplication> front = m_ports.desktop->frontApplication();
    const std::shared_ptr<SharedResult<std::optional<QString>>> tone = m_ports.toneCategory(front);
    if (m_ports.accessibility->trusted() && front)
        m_ports.accessibility->prepare(front->pid, true);
    auto diag = std::make_shared<RecordingDiag>();
    RecordingDiag::setCurrent(diag);
    m_tickTimer.cancel();
    m_capTimer.cancel();
    changeState(DictationState::stopping());
    m_ports.onboarding->talkKeyReleased();
    m_ports.ducker->restore();
    m_ports.desktop->playCue(Cue::stop);

    auto tracker = std::move(m_tracker);
    std::shared_ptr<ScreenRecording> recorder = m_recorder;
    std::vector<InputEvent> events = co_await tracker->stop();
    if (m_keyDownAt > 0) {
        diag->set(QStringLiteral("keydown_to_t0_ms"),
                  std::int64_t((recorder->t0() - m_keyDownAt) * 1000));
        if (const std::optional<double> firstAudio = recorder->firstAudioAt())
            diag->set(QStringLiteral("keydown_to_audio_ms"),
                      std::int64_t((*firstAudio - m_keyDownAt) * 1000));
    }
    m_ports.accessibility->setRecording(true);
    m_recorder.reset();
    m_liveTimer.cancel();

    std::shared_ptr<ShotTakers> shots = std::move(m_shots);
    if (shots) {
        shots->captureRecent(events, currentClock().hostTime() - recorder->t0());
        shots->stopLiveShots();
        shots->stopStills();
        const double deadline = currentClock().uptime() + kStillsWait;
        while (shots->pendingStills() > 0 && currentClock().uptime() < deadline)
            co_await after(Seconds(kStillsPoll));
        shots->removeLitFiles();
        if (const QStringList failed = shots->failedStillWrites(); !failed.isEmpty())
            diag->setMasked(failed.join(QStringLiteral("; ")),
                            QStringLiteral("still_write_errors"));
    }

    const QString folder = *m_sessionDir;
    // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
    Task<Status> stopping = keepingAlive(recorder, recorder->stop());
    const DeadlineOutcome stopped =
        co_await withMainDeadline(kRecorderStopLimit, std::move(stopping));
    m_sessionDir.reset();
    m_exitRescue.reset();
    // A writer that failed (a full disk) left a file that is not a whole recording: the recorder
    // kept it only while it holds the sound written so far, with its sound journal, from which
    // the next launch rebuilds it whole. What the recogniser heard live still becomes the text.
    // The user is told once the dictation has ended.
    AfterNotes notes{.stoppedBecause = std::exchange(m_stoppedBecause, std::nullopt)};
    if (stopped.finished && !stopped.status.ok() &&
        stopped.status.error().kind == ErrorKind::Unwritable)
        notes.notSaved = stopped.status.error().message;
    if (!stopped.succeeded() && !QFileInfo::exists(sessionVideo(folder)) && !m_recogniser) {
        changeState(DictationState::idle());
        m_keyDownContext.reset();
        writeSideFiles(folder, events, buildMeta(*recorder, false), diag.get());
        spawn(mainExecutor(), m_ports.speech->unload());
        m_ports.accessibility->dictationFinished();
        m_ports.desktop->runAlert(
            {QStringLiteral("error.save"),
             stopped.finished ? stopped.status.error().message : L("error.writeTimeout"),
             {}});
        co_return;
    }

    // The recorder's audio is all in: the transcription the user waits for starts before the
    // side files are written and the recording is read back for processing.
    if (m_recogniser)
        m_recogniser->endOfAudio();
    const SessionMeta meta = buildMeta(*recorder, true);
    writeSideFiles(folder, events, meta, diag.get());
    diag->stage(QStringLiteral("stop"));

    ProcessingInput input;
    input.sessionFolder = folder;
    input.events = std::move(events);
    input.meta = meta;
    input.recogniser = std::move(m_recogniser);
    input.liveShots = shots;
    input.toneCategory = tone;
    input.keyDownContext = std::move(m_keyDownContext);
    input.diag = diag;
    // A file the recorder kept holds the sound written before its writer failed: it is read.
    input.fileNotSaved = notes.notSaved && !QFileInfo::exists(sessionVideo(folder));
    co_await runProcessing(std::move(input), std::move(notes));
}

void DictationController::armSlowWatchdog(const std::shared_ptr<RecordingDiag>& diag,
                                          const QString& folder)
{
    // Never cancelled: it reports only while its record is still the current one.
    mainExecutor().postAfter(
        Seconds(kSlowProcessingSeconds), [self = weak(), record = std::weak_ptr(diag), folder] {
            auto controller = self.lock();
            auto diag = record.lock();
            if (!controller || !diag || RecordingDiag::current() != diag)
                return;
            diag->write(folder);
            JsonObject props = diag->lockedSnapshot();
            props.insert(QStringLiteral("where"), "processing");
            props.insert(QStringLiteral("code"), "slow");
            controller->m_ports.records->trackEvent(QStringLiteral("error"), props);
        });
}

Task<void> DictationController::runProcessing(ProcessingInput input, AfterNotes notes)
{
    changeState(DictationState::processing(L("progress.processing")));
    const QString folder = input.sessionFolder;
    std::shared_ptr<RecordingDiag> diag = input.diag;
    armSlowWatchdog(diag, folder);
    input.setProcessing = [self = weak()](const QString& text) {
        if (auto controller = self.lock())
            controller->setProcessing(text);
    };
    // Set on the pool before the run ends; read here once it has.
    auto unsaved = std::make_shared<std::optional<UnsavedSession>>();
    input.onUnsaved = [unsaved](UnsavedSession session) { *unsaved = std::move(session); };
    Task<Result<QString>> processing = m_ports.postProcessing->run(std::move(input));
    const Result<QString> markdown = co_await std::move(processing);
    if (markdown) {
        co_await finishDictation(folder, *markdown, diag);
    } else if (*unsaved) {
        if (!notes.notSaved)
            notes.notSaved = notSavedReason(folder, markdown.error().message);
        co_await finishUnsaved(folder, std::move(**unsaved), diag);
    } else {
        failDictation(folder, *diag, markdown.error().message);
    }
    tellAfterNotes(notes);
}

} // namespace quillon::app
