// The transcriber choice: which source gives a finished recording its transcript, and why the
// cloud was not used when it was not.

#include "session/PostProcessorRun.h"

#include "platform/RecordedMedia.h"
#include "services/Backend.h"
#include "services/CloudGate.h"
#include "services/L.h"
#include "services/UrlError.h"
#include "session/SessionMeta.h"
#include "speech/CloudReplay.h"
#include "speech/DebugLine.h"
#include "speech/LocalModel.h"
#include "speech/SpeechCredentials.h"
#include "speech/WhisperHost.h"

#include <QFileInfo>

namespace quillon {

namespace {

using Transcribed = PostProcessor::Transcribed;

const QString kTranscriber = QStringLiteral("transcriber");
const QString kLocalTag = QStringLiteral("local");

enum class Unreachable { noNetwork, service };

// Whether the failure is the network's: no network at all, or a service that did not answer.
std::optional<Unreachable> unreachable(const CloudError& failure)
{
    const auto* transfer = std::get_if<UrlError>(&failure);
    if (!transfer)
        return std::nullopt;
    // A timeout counts as a service that did not answer. Cancelled and other transfers give no
    // value, so replayFailureText uses the general error text for them.
    switch (classifyTransfer(transfer->code())) {
    case TransferFailure::noNetwork:
        return Unreachable::noNetwork;
    case TransferFailure::serviceUnreachable:
    case TransferFailure::timedOut:
        return Unreachable::service;
    case TransferFailure::cancelled:
    case TransferFailure::other:
        return std::nullopt;
    }
    return std::nullopt;
}

// The text for a failed replay while the on-device model cannot step in: an unreadable answer
// says so; a failure of the network says so and what would let the user dictate without it,
// with the model's download where one runs.
QString replayFailureText(const CloudError& failure)
{
    // The service was reached, and what it said could not be read.
    if (const auto* transfer = std::get_if<UrlError>(&failure);
        transfer && transfer->code() == UrlError::badServerResponse)
        return L(QStringLiteral("out.serviceUnreadable"));
    const std::optional<Unreachable> cause = unreachable(failure);
    if (!cause)
        return cloudErrorText(failure);
    const bool noNetwork = *cause == Unreachable::noNetwork;
    if (LocalModel::isDownloading())
        return L(noNetwork ? QStringLiteral("out.noNetworkModelDownloading")
                           : QStringLiteral("out.unreachableModelDownloading"),
                 {LocalModel::percentText()});
    return L(noNetwork ? QStringLiteral("out.noNetworkNoModel")
                       : QStringLiteral("out.unreachableNoModel"));
}

// The pointer leads into the given optional and holds only while that optional lives unchanged.
// Null means no failure, another kind of error, or a backend failure that was not an HTTP answer.
const Backend::Failure* httpFailure(const std::optional<CloudError>& failure)
{
    const auto* backend = failure ? std::get_if<Backend::Failure>(&*failure) : nullptr;
    return backend && backend->kind() == Backend::Failure::Kind::http ? backend : nullptr;
}

// Every value but signIn comes out as "update", none included, so transcribe rules out none before
// it calls this.
QString blockName(CloudGate::Block block)
{
    return block == CloudGate::Block::signIn ? QStringLiteral("signIn") : QStringLiteral("update");
}

Transcribed failed(QString error)
{
    return {PostProcessing::emptyLocalTranscript(), std::move(error)};
}

void note(const std::shared_ptr<RecordingDiag>& diag, const QString& key, JsonValue value)
{
    if (diag)
        diag->set(key, std::move(value));
}

} // namespace

// cloudMode and localReady are asked anew at each call, so a changed setting or a model that
// became ready during a wait counts from then on.
PostProcessor::Transcription PostProcessor::Transcription::standard()
{
    Transcription services;
    services.cloudMode = [] { return transcriptionMode() == u"cloud"; };
    services.localReady = [] { return LocalModel::isReady(); };
    services.replay = replayRecording;
    services.transcribeFile = [](QString file, std::vector<QString> hints,
                                 TranscriptionProgress progress) {
        return quillon::transcribeFile(std::move(file), std::move(hints), std::move(progress));
    };
    services.unload = [] { return WhisperHost::shared().unload(); };
    services.polish = TranscriptPolisher::polish;
    return services;
}

namespace PostProcessing {

TranscriptOutput emptyLocalTranscript()
{
    TranscriptOutput transcript;
    transcript.model = kLocalTag;
    return transcript;
}

// Hints follow the order of the events, and within an event app, window, element, selected text.
// Missing texts are left out, repeated ones stay, and hover events add nothing.
std::vector<QString> promptHints(const std::vector<InputEvent>& events)
{
    std::vector<QString> hints;
    for (const InputEvent& event : events) {
        if (event.kind == InputEvent::Kind::hover)
            continue;
        for (const std::optional<QString>* text :
             {&event.app, &event.window, &event.element, &event.selectedText})
            if (*text)
                hints.push_back(**text);
    }
    return hints;
}

// Tries the sources in turn: the live cloud session, the live local stream, a cloud replay of the
// file, then the local model on the file. The first transcript ends the run; the failures handled
// here come back as an error text beside an empty transcript. The arguments are taken by value
// because the coroutine suspends and must own them until it ends.
Task<Transcribed> transcribe(QString video, std::vector<InputEvent> events,
                             std::shared_ptr<PostProcessor::CloudSession> cloud,
                             std::shared_ptr<PostProcessor::LocalStream> localStream,
                             PostProcessor::Transcription services, TranscriptionProgress progress,
                             std::shared_ptr<RecordingDiag> diag, RecordingFile file)
{
    // A recording whose file could not be saved (a full disk) still has what the live sessions
    // heard as it was captured; only a file there is can say the microphone gave nothing.
    const bool saved = file == RecordingFile::saved;
    // Both live sessions are cancelled on this path because the return skips the steps that would
    // finish them.
    if (saved && !platform::recordedMedia().hasAudioTrack(video)) {
        if (cloud)
            cloud->cancel();
        if (localStream)
            localStream->cancel();
        co_return failed(L(QStringLiteral("out.noAudio")));
    }

    std::optional<CloudError> liveFailure;
    if (cloud) {
        if (std::optional<TranscriptOutput> live = co_await cloud->finish(kCloudFinishSeconds)) {
            note(diag, kTranscriber, cloud->transcriberTag());
            const PostProcessor::CloudSession::ConfidenceCounts counts = cloud->confidenceCounts();
            // The counts are noted only when there were tokens, so a session without any leaves no
            // zeros in the diagnostics.
            if (counts.tokens > 0) {
                note(diag, QStringLiteral("stt_tokens"), counts.tokens);
                note(diag, QStringLiteral("stt_conf_tokens"), counts.withConfidence);
                note(diag, QStringLiteral("stt_unsure_chars"), counts.unsureChars);
            }
            co_return Transcribed{std::move(*live), std::nullopt};
        }
        // The failure is kept because the choice below reads the status and body of a refusal from
        // it.
        liveFailure = cloud->failure();
        if (liveFailure && diag)
            diag->setMasked(cloudErrorText(*liveFailure), QStringLiteral("cloud_error"));
    }
    if (localStream) {
        if (std::optional<TranscriptOutput> live = co_await localStream->finish(progress)) {
            note(diag, kTranscriber, kLocalTag);
            co_return Transcribed{std::move(*live), std::nullopt};
        }
    }

    // The sources after this point work from the file, so an unsaved recording ends here once the
    // live sessions gave nothing.
    if (!saved)
        co_return failed(L(QStringLiteral("out.noAudio")));

    const Backend::Failure* refused = httpFailure(liveFailure);
    std::optional<CloudGate::Block> block;
    if (refused)
        block = Backend::cloudBlock(refused->status(), refused->body());
    // What the service itself answered goes before the gate's present state; the gate is asked
    // here only when that answer gave no block and cloud mode is on.
    if (!block && services.cloudMode())
        block = CloudGate::current();
    bool fileTranscription = false;
    if (block && *block != CloudGate::Block::none) {
        note(diag, QStringLiteral("cloud_block"), blockName(*block));
        // The model must already be ready here. Otherwise the run ends with the update or sign-in
        // text and does not go on to transcribeFile.
        if (!services.localReady())
            co_return failed(L(*block == CloudGate::Block::update
                                   ? QStringLiteral("plan.err.update")
                                   : QStringLiteral("plan.err.signIn")));
        fileTranscription = true;
    } else if (!services.replay || !services.cloudMode() ||
               CloudGate::current() != CloudGate::Block::none) {
        // Model readiness is not asked on this path, so transcribeFile may have to download the
        // model first. The condition asks the gate again, which also covers a refusal that mapped
        // to none and so skipped the query above.
        fileTranscription = true;
    } else if (refused && refused->status() == 429) {
        // HTTP 429 means too many requests, so no replay is sent. The local model takes over if it
        // is ready; otherwise the refusal's own description is the error.
        if (!services.localReady())
            co_return failed(refused->description());
        fileTranscription = true;
    }

    if (!fileTranscription) {
        note(diag, kTranscriber, QStringLiteral("replay"));
        // The ID is read from the folder that holds the video. It may be missing, and the replay
        // is then called without one.
        const std::optional<QString> recording =
            SessionProbes::readRecordingID(QFileInfo(video).absolutePath());
        CloudResult<TranscriptOutput> replayed = co_await services.replay(video, recording);
        if (replayed)
            co_return Transcribed{std::move(*replayed), std::nullopt};
        debugLine(QStringLiteral("[cloud] replay failed: ") + cloudErrorText(replayed.error()));
        // With a ready model a failed replay falls through to the local transcription below, which
        // notes the transcriber again as local.
        if (!services.localReady())
            co_return failed(replayFailureText(replayed.error()));
    }

    note(diag, kTranscriber, kLocalTag);
    // Without the model the file transcription downloads it and waits, telling how far it got,
    // within the run's limit for the transcription.
    LocalResult<TranscriptOutput> transcript =
        co_await services.transcribeFile(video, promptHints(events), progress);
    if (transcript)
        co_return Transcribed{std::move(*transcript), std::nullopt};
    // The detail goes masked to the diagnostics, while the returned error is just a short general
    // text.
    if (diag)
        diag->setMasked(transcript.error().description(), QStringLiteral("local_error"));
    co_return failed(L(QStringLiteral("out.localFailedShort")));
}

} // namespace PostProcessing

} // namespace quillon
