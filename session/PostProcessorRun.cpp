// The pipeline after a recording. It runs off the main thread; its progress callback may be
// called from any thread. Diagnostics go to the recording's diagnostics record when there is
// one (none while a stored session is processed again).

#include "session/PostProcessorRun.h"

#include "core/Deadline.h"
#include "core/Files.h"
#include "core/Format.h"
#include "core/Text.h"
#include "platform/MediaDuration.h"
#include "recording/ScreenShots.h"
#include "services/CloudGate.h"
#include "services/L.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"
#include "session/ScreenParts.h"
#include "session/ScreenTerms.h"
#include "session/SessionWriter.h"
#include "speech/DebugLine.h"
#include "text/DirectPolish.h"
#include "text/PinyinBackstop.h"
#include "text/PolishChecks.h"
#include "text/ToneCategory.h"

#include <QDir>

namespace quillon {

namespace {

using Transcribed = PostProcessor::Transcribed;

// How often the tone category's answer is looked for while it is worked out.

const QString kSoniox = QStringLiteral("soniox");

double now()
{
    return currentClock().uptime();
}

// t0 must come from now(), as the difference is only meaningful on the same clock.
void debugTime(const QString& what, double t0)
{
    debugLine(QStringLiteral("[time] ") + QString::number(now() - t0, 'f', 2) +
              QStringLiteral("s ") + what);
}

// Does nothing without a diagnostics record, so callers need no check of their own; note() keeps
// to the same rule.
void stage(const std::shared_ptr<RecordingDiag>& diag, const QString& name)
{
    if (diag)
        diag->stage(name);
}

void note(const std::shared_ptr<RecordingDiag>& diag, const QString& key, JsonValue value)
{
    if (diag)
        diag->set(key, std::move(value));
}

// What was over a cap fit for a recording, in the diagnostics and the debug log.
void dropped(const std::shared_ptr<RecordingDiag>& diag, const QString& key, std::size_t count)
{
    // Nothing is noted for zero, so the key appears in the diagnostics only when something was
    // really dropped.
    if (count == 0)
        return;
    note(diag, key, std::int64_t(count));
    debugLine(QStringLiteral("[caps] ") + key + QStringLiteral(": ") + QString::number(count));
}

// The seconds rounded to tenths, halves away from zero.
double tenths(double seconds)
{
    return std::round(seconds * 10) / 10;
}

// The listed events whose screen could not be had (no frame, an unreadable still) get no set;
// the diagnostics name them by their time, so a session without shots can be told from one whose
// shots failed.
void noteUnreadableShots(const std::shared_ptr<RecordingDiag>& diag,
                         const std::vector<InputEvent>& events, const std::vector<int>& listed,
                         const QHash<int, PostProcessor::Shot>& shots)
{
    // The indices in `listed` point into `events`, so both must come from the same, unchanged
    // event list. An event at 12.34 s is noted as 12.3.
    JsonArray unreadable;
    for (const int index : listed) {
        if (!shots.contains(index))
            unreadable.push_back(tenths(events[size_t(index)].t));
    }
    if (!unreadable.empty())
        note(diag, QStringLiteral("shots_unreadable"), std::move(unreadable));
}

// The setting must be on, and one of three ways must be open: a gate that blocks nothing, a cloud
// session of this recording, or a direct key. The answer decides about the preparations for the
// polish; the polish service itself is called either way.
bool polishCanRun(const PostProcessor::RunInput& input)
{
    return TranscriptPolisher::isEnabled() && (CloudGate::current() == CloudGate::Block::none ||
                                               input.cloud || TranscriptPolisher::directKey());
}

// A timeout comes back as a value, an empty transcript with an error text, so the run goes on and
// still writes the screenshots and events. A reused transcript is returned at once, without a
// deadline or an error.
Task<Transcribed> finalTranscript(PostProcessor::RunInput input, QString video, double duration,
                                  std::vector<InputEvent> marked,
                                  std::shared_ptr<RecordingDiag> diag)
{
    if (input.reuse)
        co_return Transcribed{*input.reuse, std::nullopt};
    // The limit grows with the recording; the fixed part keeps a very short one, or one whose
    // duration could not be read and counts as 0, from getting next to no time.
    const double limit = duration * kTranscribePerRecordedSecond + kTranscribeFixedSeconds;
    Task<Transcribed> transcription =
        PostProcessing::transcribe(video, std::move(marked), input.cloud, input.localStream,
                                   input.services, input.progress, diag, input.file);
    std::optional<Transcribed> done = co_await withDeadline(limit, std::move(transcription));
    if (done)
        co_return std::move(*done);
    // The cloud session and the local stream belong to the run's input rather than to the
    // transcription task, so they are told to stop separately once the time is up.
    if (input.cloud)
        input.cloud->cancel();
    if (input.localStream)
        input.localStream->cancel();
    // The diagnostics get a fixed word, while the error returned below is in the user's language.
    if (diag)
        diag->setMasked(QStringLiteral("timeout"), QStringLiteral("transcribe_error"));
    co_return Transcribed{PostProcessing::emptyLocalTranscript(),
                          L(QStringLiteral("out.transcribeTimeout"))};
}

// The tone category, as soon as it is known; the wait is bounded by the caller.
Task<std::optional<ToneCategory>>
toneCategoryOf(std::shared_ptr<SharedResult<std::optional<QString>>> result)
{
    // No answer and an answer that names no known category both end as none.
    const std::optional<QString> raw = co_await result->wait();
    co_return raw ? ToneCategory::fromRawValue(*raw) : std::nullopt;
}

// Reads the text files by the paths stored in the shots, so it has to run before numberShots moves
// the sets to their numbered names. Events without a set, sets without recognised text and
// unreadable files are passed over; the rest keep the listing order.
QStringList ocrTexts(const std::vector<int>& listed, const QHash<int, PostProcessor::Shot>& shots)
{
    QStringList texts;
    for (const int index : listed) {
        const auto shot = shots.constFind(index);
        if (shot == shots.constEnd() || !shot->ocr)
            continue;
        const Result<QByteArray> file = SessionFiles::readSessionPart(*shot->ocr);
        if (file)
            texts.append(QString::fromUtf8(*file));
    }
    return texts;
}

// The key-down read of the screen for the backstop, with its diagnostics.
Task<std::optional<ScreenContext::Read>> screenRead(const PostProcessor::RunInput& input,
                                                    const std::shared_ptr<RecordingDiag>& diag)
{
    // Without a key-down context the read stored in the session folder is used. A source of "none"
    // counts as no read, here as well as at the end.
    if (!input.keyDownContext) {
        std::optional<ScreenContext::Read> stored = ScreenContext::Read::load(input.sessionFolder);
        if (stored && stored->source == u"none")
            stored.reset();
        co_return stored;
    }
    // With a cloud session of another provider there is no read, and so no backstop. Without any
    // cloud session the read is still awaited.
    if (input.cloud && input.cloud->provider() != kSoniox) {
        note(diag, QStringLiteral("screen_ctx_source"), QStringLiteral("unused"));
        co_return std::nullopt;
    }
    // Counted from the key press and not from now, so the length of the recording uses up this
    // time too.
    const double deadline = input.keyDownContext->keyDown() + kKeyDownReadSeconds;
    std::optional<ScreenContext::Read> read = co_await input.keyDownContext->value(deadline);
    // Stored so that the branch above can load it when no key-down context is at hand.
    if (read && read->source != u"none")
        read->write(input.sessionFolder);
    if (diag) {
        // "late" means that no read arrived in time; a read that found nothing is noted with its
        // own source, "none". That is why such a read is only discarded after the diagnostics are
        // written.
        note(diag, QStringLiteral("screen_ctx_source"),
             read ? read->source : QStringLiteral("late"));
        if (read && read->reason)
            note(diag, QStringLiteral("screen_ctx_reason"), *read->reason);
        note(diag, QStringLiteral("screen_ctx_terms"), read ? std::int64_t(read->terms.size()) : 0);
        if (read)
            note(diag, QStringLiteral("screen_ctx_read_ms"), std::int64_t(read->readMs));
        if (input.cloud) {
            note(diag, QStringLiteral("screen_ctx_sent"), input.cloud->screenTermsSent());
            if (const std::optional<std::int64_t> wait = input.cloud->configWaitMs())
                note(diag, QStringLiteral("config_wait_ms"), *wait);
        }
    }
    if (read && read->source == u"none")
        read.reset();
    co_return read;
}

// Takes the raw text of a segment where there is one, otherwise its text.
QStringList segmentSentences(const TranscriptOutput& transcript)
{
    QStringList sentences;
    for (const SpeechSegment& segment : transcript.segments)
        sentences.append(segment.raw.value_or(segment.text));
    return sentences;
}

} // namespace

// The transcription and the screenshot sets are made side by side; the transcript is then
// corrected and polished, and last the files are written. Failures of the transcription or the
// polish are carried along in the transcript or as `error`; only a file that cannot be encoded or
// written makes the result a failure. A stop leaves as an exception.
Task<Result<QString>> PostProcessor::run(RunInput input)
{
    const std::shared_ptr<RecordingDiag> diag = RecordingDiag::current();
    const TranscriptionProgress progress = input.progress ? input.progress : [](const QString&) {};
    const QDir dir(input.sessionFolder);
    const QString video = sessionVideo(input.sessionFolder);
    // An unreadable duration becomes 0, which leaves the transcription only the fixed part of its
    // time limit.
    const double duration = platform::mediaDuration().seconds(video).value_or(0);
    const double width = double(input.meta.videoWidth);
    const double height = double(input.meta.videoHeight);

    // ---- start: the transcript and the screenshot sets at the same time ----
    dropped(diag, QStringLiteral("events_dropped"),
            InputEvent::keepWhatARecordingHolds(input.events, duration));
    // From here on `listed`, the shots and their numbers all refer to events by their index in
    // `marked`, so it must not be reordered or shortened any more; the trimming above has to come
    // first.
    const std::vector<InputEvent> marked = markStaleSelections(input.events);
    const std::vector<int> listed = listedEvents(marked, width, height);
    // With kMostShotSets at 100 and 130 listed events, 30 are noted. Those events stay listed and
    // merely get no set.
    if (listed.size() > kMostShotSets)
        dropped(diag, QStringLiteral("shot_sets_dropped"), listed.size() - kMostShotSets);
    progress(L(QStringLiteral("progress.transcribe")));
    const bool canPolish = polishCanRun(input);
    // The result is thrown away: the call is there to have the transliteration set up on the pool
    // while the transcript is still awaited.
    if (!input.reuse && canPolish)
        pool().post([] { text::transliterate(u"中", QStringLiteral("Han-Latin")); });
    const double t0 = now();

    TaskGroup<Transcribed> transcription = co_await TaskGroup<Transcribed>::begin();
    // The task gets its own copies of the input and the events, since this function goes on using
    // both while it runs.
    transcription.add(finalTranscript(input, video, duration, marked, diag));
    const ShotSource source{input.sessionFolder, video, input.liveShots, duration, width, height};
    const QHash<int, Shot> shots = co_await saveShots(source, marked, listed);
    noteUnreadableShots(diag, marked, listed, shots);
    debugTime(QStringLiteral("screenshots + OCR (") + QString::number(listed.size()) + u')', t0);
    GroupOutcome<Transcribed> outcome = co_await transcription.next();
    // The transcription gives its failures as values: only a stop ends it otherwise.
    if (outcome.kind == GroupOutcome<Transcribed>::Kind::Error)
        std::rethrow_exception(outcome.error);
    if (outcome.kind != GroupOutcome<Transcribed>::Kind::Value)
        throw Cancelled();
    TranscriptOutput transcript = std::move(outcome.value->transcript);
    // Kept apart from the transcript, because the steps below may replace the transcript as a
    // whole.
    const std::optional<QString> error = std::move(outcome.value->error);

    // ---- the transcript is ready ----
    debugTime(QStringLiteral("transcript ready"), t0);
    stage(diag, QStringLiteral("transcribe"));
    note(diag, QStringLiteral("duration"), tenths(duration));
    if (error && diag)
        diag->setMasked(*error, QStringLiteral("transcribe_error"));
    // Started on the pool and not waited for, and only now that the transcription has ended or run
    // out of time.
    if (input.services.unload)
        spawn(pool(), input.services.unload());
    progress(L(QStringLiteral("progress.timeline")));
    stage(diag, QStringLiteral("shots"));

    // A reused transcript skips the early save, the backstop, the tone and the polish, but goes
    // through the same writing of files. The stage is still recorded, so both ways leave the same
    // stages in the diagnostics.
    if (input.reuse) {
        stage(diag, QStringLiteral("polish"));
        debugTime(QStringLiteral("polished"), t0);
    } else {
        // Kept before the polish, which may take long: a program ended meanwhile leaves what
        // was heard to the next start, which then needs no second recognition. The final
        // transcript replaces it.
        if (const Result<QByteArray> heard = transcript.encoded();
            heard && !transcript.segments.empty())
            (void)writeAtomically(dir.filePath(SessionFiles::kTranscript), *heard);

        // ---- screen context and the homophone backstop ----
        const QStringList screenTexts = ocrTexts(listed, shots);
        // A copy from before the backstop: the parts of the screen text are chosen by the
        // sentences as they were recognised, not as corrected.
        const TranscriptOutput recognised = transcript;
        if (const std::optional<ScreenContext::Read> read = co_await screenRead(input, diag)) {
            // The words of the key-down read and those of the screenshots are used together.
            // Without a read the whole backstop is skipped, even if the screenshots hold text.
            QStringList known = read->backstopWords;
            known.append(ScreenContext::backstopWords(screenTexts));
            PinyinBackstop::ApplyResult corrected = PinyinBackstop::apply(transcript, known);
            transcript = std::move(corrected.output);
            note(diag, QStringLiteral("backstop_swaps"), std::int64_t(corrected.swaps.size()));
            if (!corrected.swaps.empty()) {
                QStringList pairs;
                for (const PinyinBackstop::Swap& swap : corrected.swaps)
                    pairs.append(swap.from + u'→' + swap.to);
                debugLine(QStringLiteral("[backstop] ") + pairs.join(u' '));
            }
        }

        // ---- the polish ----
        const std::optional<QString> recording =
            SessionProbes::readRecordingID(input.sessionFolder);
        // Stays empty when no polish can run; the dump is called all the same, and the polish then
        // gets an empty screen text.
        std::optional<TranscriptPolisher::ScreenParts> parts;
        if (canPolish)
            parts = TranscriptPolisher::screenParts(
                marked, screenTexts, segmentSentences(recognised),
                TranscriptPolisher::kScreenBudget, TranscriptPolisher::kScreenFilterSeconds);
        TranscriptPolisher::writeFilterDump(parts, input.sessionFolder);
        const QString screen = parts ? parts->text : QString();

        std::optional<Tone::Value> tone;
        std::optional<QString> toneNote;
        if (input.toneCategory) {
            Task<std::optional<ToneCategory>> category = toneCategoryOf(input.toneCategory);
            // Two levels of none: the outer one means that the time ran out, the inner one that no
            // category is known. Both leave the tone and its note unset, and the polish goes on
            // without them.
            const std::optional<std::optional<ToneCategory>> known =
                co_await withDeadline(kToneCategorySeconds, std::move(category));
            if (known && *known) {
                tone = Tone::setting(**known);
                if (const std::optional<QString> written = Tone::note(**known))
                    toneNote = Tone::cleanNote(*written);
            }
        }

        Task<TranscriptPolisher::Polished> polishing = input.services.polish(
            transcript, screen, recording, bool(input.cloud), tone, toneNote, diag, progress);
        std::optional<TranscriptPolisher::Polished> polished =
            co_await withDeadline(kPolishSeconds, std::move(polishing));
        // Holds for the case that no result arrives in time; the transcript then stays as the
        // backstop left it. A result replaces both the transcript and this error, with none if the
        // polish went well.
        std::optional<QString> polishError = QStringLiteral("timeout");
        if (polished) {
            transcript = std::move(polished->transcript);
            polishError = std::move(polished->error);
        }
        // Set only after the polished transcript has been moved in, which would otherwise
        // overwrite these three fields.
        transcript.polishError = polishError;
        transcript.tone = tone ? std::optional(Tone::rawValue(*tone)) : std::nullopt;
        transcript.toneNote = toneNote;
        if (diag) {
            // A model name wins even if there is also an error. With neither a model nor an error
            // the polish counts as skipped.
            note(diag, QStringLiteral("polish"),
                 transcript.polishModel ? *transcript.polishModel
                 : polishError          ? QStringLiteral("failed")
                                        : QStringLiteral("skipped"));
            if (polishError)
                diag->setMasked(*polishError, QStringLiteral("polish_error"));
        }
        stage(diag, QStringLiteral("polish"));
        debugTime(QStringLiteral("polished"), t0);
    }

    // ---- the files ----
    removeNumberedShots(input.sessionFolder);
    const NumberedShots numbered = numberShots(input.sessionFolder, listed, shots);
    // The error is stored in the transcript only if nothing was recognised, and not for a
    // recording without audio. The session text is given the error in every case.
    if (error && transcript.segments.empty() && *error != L(QStringLiteral("out.noAudio")))
        transcript.transcribeError = error;
    const QString session = dir.filePath(SessionFiles::kSession);
    // Rendered before the first file is written, so that a failure of any write can still hand the
    // complete text to the caller.
    const QString text =
        SessionWriter::render(input.sessionFolder, marked, listed, numbered.keyFrames, transcript,
                              error);
    // A file that cannot be written ends the run with its failure; the files after it are left
    // as they were, and the text goes to the caller in memory.
    const auto unsaved = [&](const Status& written) {
        if (input.onUnsaved)
            input.onUnsaved(UnsavedSession{transcript, text});
        // Gives back the error, so that a failing step can report and end the run in one
        // statement.
        return written.error();
    };
    const Result<QByteArray> encoded = transcript.encoded();
    if (!encoded)
        co_return unsaved(encoded.error());
    if (const Status written = writeAtomically(dir.filePath(SessionFiles::kTranscript), *encoded);
        !written)
        co_return unsaved(written);
    // Needs the final numbers, since each line tells which screenshot set belongs to its event.
    if (const Status written =
            writeAtomically(dir.filePath(SessionFiles::kEvents),
                            eventsFileText(marked, listed, numbered.numbers, width, height));
        !written)
        co_return unsaved(written);
    // Reached only once the transcript and the events are written; a failure before this point
    // leaves these files in place.
    ScreenShots::removeLitFiles(input.sessionFolder);
    installGuide();
    // Written last, so when this write succeeds, the transcript and the events of the same run are
    // already in the folder.
    if (const Status written = writeAtomically(session, text.toUtf8()); !written)
        co_return unsaved(written);
    co_return session;
}

} // namespace quillon
