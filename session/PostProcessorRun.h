#pragma once
// The pipeline that turns a stopped recording into the finished session folder: the final
// transcript (from the live sessions, or the recorded file) while the screenshot sets are made,
// the homophone backstop against words read from the screen, the polish with the screen text the
// screen filter keeps, then the numbered sets, "transcript.json", "events.jsonl" and
// "session.md". Every wait has a deadline; a stage that runs out gives its degraded result and
// the session is still written.

#include "accessibility/ScreenContextRead.h"
#include "core/SharedResult.h"
#include "session/PostProcessor.h"
#include "session/SessionMeta.h"
#include "speech/CloudError.h"
#include "speech/FileTranscription.h"
#include "speech/TranscriptOutput.h"
#include "text/TranscriptPolisher.h"

#include <QString>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon {

// The live cloud recognition of a recording. Every call reads or changes the session on its own
// queue and may block the caller for that short work item.
class PostProcessor::CloudSession
{
public:
    struct ConfidenceCounts
    {
        std::int64_t tokens = 0;
        std::int64_t withConfidence = 0;
        std::int64_t unsureChars = 0;
    };
    virtual ~CloudSession() = default;
    // "soniox" or "elevenlabs".
    virtual QString provider() const = 0;
    // "cloud-c1" or "cloud-c2".
    virtual QString transcriberTag() const = 0;
    virtual ConfidenceCounts confidenceCounts() const = 0;
    // The first failure the session recorded (a refused credential is a Backend::Failure).
    virtual std::optional<CloudError> failure() const = 0;
    virtual std::int64_t screenTermsSent() const = 0;
    virtual std::optional<std::int64_t> configWaitMs() const = 0;
    // Commits the stream and waits at most `timeout` seconds for the final result; none when the
    // session failed or ran out of time.
    virtual Task<std::optional<TranscriptOutput>> finish(double timeout) = 0;
    // Marks the session stopped and closes its connection (code 1000).
    virtual void cancel() = 0;
};

// The on-device stream of a recording.
class PostProcessor::LocalStream
{
public:
    virtual ~LocalStream() = default;
    // None when no audio came or a segment failed.
    virtual Task<std::optional<TranscriptOutput>> finish(TranscriptionProgress progress) = 0;
    virtual void cancel() = 0;
};

// What the transcriber choice and the pipeline call beyond the recording's own sessions: by
// default the cloud replay of the file and the on-device recogniser. Every caller (a dictation,
// a retranscription, "--process") starts from standard() and replaces only what its tests script.
struct PostProcessor::Transcription
{
    // "transcriptionMode" is "cloud" (the default).
    std::function<bool()> cloudMode;
    // The on-device model is downloaded and no download runs.
    std::function<bool()> localReady;
    // Streams the recorded file through a new cloud session. Without one the cloud is never
    // chosen for a replay.
    std::function<Task<CloudResult<TranscriptOutput>>(QString file,
                                                      std::optional<QString> recordingId)>
        replay;
    std::function<Task<LocalResult<TranscriptOutput>>(QString file, std::vector<QString> hints,
                                                      TranscriptionProgress progress)>
        transcribeFile;
    // Frees the on-device model.
    std::function<Task<void>()> unload;
    std::function<Task<TranscriptPolisher::Polished>(
        TranscriptOutput transcript, QString screen, std::optional<QString> recording,
        bool streamedToCloud, std::optional<Tone::Value> tone, std::optional<QString> note,
        std::shared_ptr<RecordingDiag> diag, TranscriptPolisher::Progress progress)>
        polish;

    static Transcription standard();
};

struct PostProcessor::Transcribed
{
    TranscriptOutput transcript;
    // Present exactly when no source gave a transcript.
    std::optional<QString> error;
};

// Whether the recording's file was written; one that was not (a full disk) has only what the
// live sessions heard.
enum class RecordingFile { saved, notSaved };

// A finished session whose folder would not take its files (a full disk): what was said, held
// in memory only.
struct PostProcessor::UnsavedSession
{
    TranscriptOutput transcript;
    // What "session.md" would have held.
    QString text;
};

struct PostProcessor::RunInput
{
    QString sessionFolder;
    std::vector<InputEvent> events;
    SessionMeta meta;
    std::shared_ptr<CloudSession> cloud;
    std::shared_ptr<LocalStream> localStream;
    std::shared_ptr<quillon::LiveShots> liveShots;
    // Used instead of transcribing, with no screen context, backstop or polish.
    std::optional<TranscriptOutput> reuse;
    // The raw tone category of the focused application, worked out off the main thread; null
    // when there is none.
    std::shared_ptr<SharedResult<std::optional<QString>>> toneCategory;
    std::shared_ptr<ScreenContextRead> keyDownContext;
    TranscriptionProgress progress;
    Transcription services = Transcription::standard();
    // Told the session when a session file cannot be written, before the run ends with that
    // failure, so that what was said still reaches the user. Called on the pipeline's thread.
    std::function<void(UnsavedSession)> onUnsaved;
    RecordingFile file = RecordingFile::saved;
};

// Deadlines of the pipeline, in seconds.
inline constexpr double kTranscribeFixedSeconds = 150;
inline constexpr double kTranscribePerRecordedSecond = 1.5;
inline constexpr double kCloudFinishSeconds = 3.0;
inline constexpr double kKeyDownReadSeconds = 1.0;
inline constexpr double kToneCategorySeconds = 1.0;
inline constexpr double kPolishSeconds = 45.0;

namespace PostProcessing {

// The final transcript: the live cloud result, the live on-device result, a replay of the file
// to the cloud, or an on-device transcription of the file, in that order of preference, with the
// diagnostics of the choice. Never throws.
Task<PostProcessor::Transcribed> transcribe(QString video, std::vector<InputEvent> events,
                                            std::shared_ptr<PostProcessor::CloudSession> cloud,
                                            std::shared_ptr<PostProcessor::LocalStream> localStream,
                                            PostProcessor::Transcription services,
                                            TranscriptionProgress progress,
                                            std::shared_ptr<RecordingDiag> diag,
                                            RecordingFile file = RecordingFile::saved);

// The texts the on-device transcription is primed with: each event's application, window,
// element and selection, hovers left out.
std::vector<QString> promptHints(const std::vector<InputEvent>& events);

// The transcript of a run that produced none.
TranscriptOutput emptyLocalTranscript();

} // namespace PostProcessing

} // namespace quillon
