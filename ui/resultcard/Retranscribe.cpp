/*
 * Redoes a stored session from its recording. The run function claims the folder in a table shared
 * by the whole process, starts perform under a time limit, and drops the claim once perform has
 * ended or the limit has passed. In between, perform loads the stored events, awaits recognition
 * and then polish through the replaceable Steps, renders the Markdown and passes the results to
 * writeSession. The claim's token ties the two together: perform asks for it once more just before
 * writing, so a run that has lost its claim leaves the session's files as they were.
 */
#include "ui/resultcard/Retranscribe.h"

#include "accessibility/ScreenContextRecord.h"
#include "core/Deadline.h"
#include "core/Files.h"
#include "core/ScopedOverride.h"
#include "platform/MediaDuration.h"
#include "services/CloudGate.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"
#include "session/PostProcessor.h"
#include "session/PostProcessorRun.h"
#include "session/ScreenParts.h"
#include "session/ScreenTerms.h"
#include "session/SessionWriter.h"
#include "speech/WhisperHost.h"
#include "text/DirectPolish.h"
#include "text/PinyinBackstop.h"
#include "text/PolishChecks.h"
#include "ui/resultcard/EventRelisting.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <map>
#include <mutex>

namespace quillon::ui::retranscribe {

namespace {

using Kind = RetranscribeFailure::Kind;

// Case matters in this format: MM is the month, mm the minutes and HH the 24-hour clock, so
// 14:07:09 ends the stamp as 140709 and names sort by time.
const QString kStampFormat = QStringLiteral("yyyyMMdd-HHmmss");
const QString kOriginalBackupPrefix = QStringLiteral("session.orig-");
const QString kTranscriptBackupPrefix = QStringLiteral("transcript.before-");
// Stored as the transcript's polish error when the polish gave no answer within its own limit.
const QString kPolishTimeout = QStringLiteral("timeout");

// The runs in progress: one token per folder while its run lasts.
class Runs
{
public:
    // Built on first use; the language makes that initialisation safe when several threads arrive
    // at once.
    static Runs& shared()
    {
        static Runs runs;
        return runs;
    }
    // Claims the folder, or gives nothing when another run holds it. The look-up and the insertion
    // share one lock, so two callers cannot both get a token.
    std::optional<QUuid> begin(const QString& folder)
    {
        const std::lock_guard lock(m_lock);
        if (m_tokens.contains(folder))
            return std::nullopt;
        const QUuid token = QUuid::createUuid();
        m_tokens.emplace(folder, token);
        return token;
    }
    // Compares the token, not just the folder: when a later run has claimed the same folder, the
    // earlier run's token no longer matches and it gets false.
    bool isCurrent(const QString& folder, const QUuid& token) const
    {
        const std::lock_guard lock(m_lock);
        const auto found = m_tokens.find(folder);
        return found != m_tokens.end() && found->second == token;
    }
    // Erases the claim only if it is still the caller's own, so a run that ends late cannot
    // release the claim of its successor. An unknown folder or token changes nothing.
    void end(const QString& folder, const QUuid& token)
    {
        const std::lock_guard lock(m_lock);
        if (const auto found = m_tokens.find(folder);
            found != m_tokens.end() && found->second == token)
            m_tokens.erase(found);
    }

private:
    mutable std::mutex m_lock;
    // Guarded by m_lock. Keyed by the folder's canonical path.
    std::map<QString, QUuid> m_tokens;
};

// Qt gives an empty canonical path for a folder that does not exist. The cleaned absolute path
// stands in then, as otherwise all such folders would share one key and block each other.
QString canonicalFolder(const QString& folder)
{
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return canonical.isEmpty() ? QDir::cleanPath(QFileInfo(folder).absoluteFilePath()) : canonical;
}

QString inFolder(const QString& folder, const QString& name)
{
    return folder + u'/' + name;
}

// Where the session file is copied before a retranscription replaces it.
QString sessionBackup(const QString& folder, const QString& stamp)
{
    return inFolder(folder, SessionFiles::kSessionBackupPrefix + stamp + QStringLiteral(".md"));
}

// Drops the reason of a failed read, as the caller reports any such failure as a missing file.
std::optional<std::vector<InputEvent>> readRawEvents(const QString& folder)
{
    Result<std::vector<InputEvent>> events = InputEvent::readSessionEvents(folder);
    if (!events)
        return std::nullopt;
    return std::move(*events);
}

// An unreadable id is no failure of the run: it goes on without one.
std::optional<QString> readRecordingID(const QString& folder)
{
    const Result<QString> text = SessionFiles::readSessionText(folder, SessionFiles::kRecordingId);
    if (!text)
        return std::nullopt;
    return text->trimmed();
}

// The tone and note the session was made with, from its current "transcript.json".
std::pair<std::optional<Tone::Value>, std::optional<QString>> previousTone(const QString& folder)
{
    const std::optional<TranscriptOutput> previous =
        TranscriptOutput::readFile(inFolder(folder, SessionFiles::kTranscript));
    if (!previous)
        return {};
    // Tone and note are taken independently, so a stored note comes back even when no tone was
    // stored.
    return {previous->tone ? Tone::fromRawValue(*previous->tone) : std::nullopt,
            previous->toneNote ? Tone::cleanNote(*previous->toneNote) : std::nullopt};
}

// One entry per segment, in order. A segment's raw text is preferred; its text is used only where
// no raw one was kept.
QStringList sentencesOf(const TranscriptOutput& output)
{
    QStringList sentences;
    for (const SpeechSegment& segment : output.segments)
        sentences.append(segment.raw.value_or(segment.text));
    return sentences;
}

// Picks the screen text that goes along with the polish. Gives nothing when polishing is off, or
// when the cloud gate is blocked and there is no direct key; a blocked gate with a direct key
// still yields parts.
std::optional<TranscriptPolisher::ScreenParts>
polishScreenParts(const std::vector<InputEvent>& events, const QStringList& ocr,
                  const TranscriptOutput& output)
{
    const bool cloudOpen = CloudGate::current() == CloudGate::Block::none;
    if (!TranscriptPolisher::isEnabled() || !(cloudOpen || TranscriptPolisher::directKey()))
        return std::nullopt;
    return TranscriptPolisher::screenParts(events, ocr, sentencesOf(output),
                                           TranscriptPolisher::kScreenBudget,
                                           TranscriptPolisher::kScreenFilterSeconds);
}

// The session's screen read lets the backstop swap recognised words for the Chinese words on
// screen that sound the same.
TranscriptOutput applyBackstop(TranscriptOutput output, const QString& folder,
                               const QStringList& ocr)
{
    // Without a stored screen read, or with one whose source is "none", the output comes back
    // unchanged, and the screenshot texts are not used on their own either.
    const std::optional<ScreenContext::Read> read = ScreenContext::Read::load(folder);
    if (!read || read->source == QStringLiteral("none"))
        return output;
    const QStringList terms = read->backstopWords + ScreenContext::backstopWords(ocr);
    return PinyinBackstop::apply(output, terms).output;
}

// Copies the session's file `name` to `to`; a link at the name is refused, never copied through.
Status backUp(const QString& folder, const QString& name, const QString& to)
{
    const Result<QByteArray> bytes = SessionFiles::readSessionFile(folder, name);
    if (!bytes)
        return Error{ErrorKind::Unreadable,
                     QStringLiteral("could not copy %1 to %2: %3")
                         .arg(inFolder(folder, name), to, bytes.error().message)};
    return writeAtomically(to, *bytes);
}

// The writes of a run, in order. A failure stops there; what was written before it stays.
Status writeSession(const QString& folder, const TranscriptOutput& output,
                    const std::optional<TranscriptPolisher::ScreenParts>& screen,
                    const QString& eventLines, const QString& markdown)
{
    // Taken once, before any backup exists, so that all backups of this run carry the same stamp.
    // A second call after the next step would find the name taken and give another one.
    const QString stamp = backupStamp(folder);
    // The session file is copied first, and it has to succeed: a failure here ends the run with
    // every session file still in place.
    if (Status backedUp = backUp(folder, SessionFiles::kSession, sessionBackup(folder, stamp));
        !backedUp)
        return backedUp;
    // The copy kept from before the first edit belongs to the text being replaced. Moving it aside
    // frees its name for the first edit of the new text. QFile::rename does not overwrite, so an
    // existing target counts as a failure.
    const QString original = inFolder(folder, SessionFiles::kSessionBeforeFirstEdit);
    if (QFileInfo::exists(original) &&
        !QFile::rename(original, inFolder(folder, kOriginalBackupPrefix + stamp + ".md")))
        return Error{ErrorKind::Unwritable,
                     QStringLiteral("could not move %1 aside").arg(original)};
    const QString transcript = inFolder(folder, SessionFiles::kTranscript);
    // The transcript is optional, as canRetranscribe does not ask for it; a session without one
    // skips this backup instead of failing.
    if (QFileInfo::exists(transcript)) {
        if (Status backedUp = backUp(folder, SessionFiles::kTranscript,
                                     inFolder(folder, kTranscriptBackupPrefix + stamp + ".json"));
            !backedUp)
            return backedUp;
    }
    // Atomic, unlike a plain write: many readers take this file, and a torn one loses the session.
    const Result<QByteArray> encoded = output.encoded();
    // Encoding comes before the write, so a transcript that cannot be encoded leaves the old file
    // untouched.
    if (!encoded)
        return encoded.error();
    if (Status written = writeAtomically(transcript, *encoded); !written)
        return written;
    // Gives no status to check, so its outcome does not decide whether the run succeeds.
    TranscriptPolisher::writeFilterDump(screen, folder);
    if (Status written =
            writeAtomically(inFolder(folder, SessionFiles::kEvents), eventLines.toUtf8());
        !written)
        return written;
    // Written last, so the new session text appears only once the transcript and the event lines
    // it goes with are in place.
    return writeAtomically(inFolder(folder, SessionFiles::kSession), markdown.toUtf8());
}

// The body of one run. Its parameters are taken by value because the coroutine suspends and needs
// copies that live in its own frame. The folder serves for file paths, the key only for looking up
// the claim.
Task<Retranscribed<QString>> perform(QString folder, QString key, QUuid token)
{
    const Steps& steps = Steps::current();
    if (!canRetranscribe(folder))
        co_return RetranscribeFailure(Kind::missing);
    const std::optional<std::vector<InputEvent>> raw = readRawEvents(folder);
    const Result<QString> storedLines = SessionFiles::readSessionText(folder, SessionFiles::kEvents);
    if (!raw || !storedLines)
        co_return RetranscribeFailure(Kind::missing);
    // From here on the marked events are used throughout, for the listing, the recognition and the
    // rendering, so that all three work on the same sequence.
    const std::vector<InputEvent> events = steps.markStaleSelections(*raw);

    const std::vector<relisting::EventLine> lines = relisting::readLines(*storedLines);
    const std::vector<int> candidates = relisting::candidates(events);
    // Matching events, stored lines and screenshots comes before recognition, so a session that
    // does not line up fails without the long wait.
    const Retranscribed<relisting::Listing> relisted =
        relisting::relist(candidates, lines, relisting::shotNumbers(folder));
    if (!relisted)
        co_return relisted.error();
    const relisting::Listing& listing = *relisted;

    Task<Recognition> recognising = steps.transcribe(sessionVideo(folder), events);
    Recognition recognition = co_await std::move(recognising);
    // The rest runs on the main thread, so the check below and the writes cannot interleave with
    // the time limit or with another run.
    co_await on(mainExecutor());
    // Recognition is over whether it succeeded or not, so the model is released before the failure
    // check and is not held during the polish.
    steps.releaseModel();
    // A failure ends the run only when there is nothing to show for it. With three segments and a
    // failure the run goes on and the failure is passed to the renderer; no segments and no
    // failure goes on too.
    if (recognition.failure && recognition.output.segments.empty())
        co_return RetranscribeFailure(Kind::transcribe, *recognition.failure);

    const std::vector<int> finalListing = relisting::dropScrollsAndHovers(listing.listed, events);
    const QHash<int, KeyFrame> keyFrames =
        relisting::keyFrames(finalListing, listing, events, folder);
    const QStringList ocr = relisting::ocrTexts(finalListing, listing, folder);
    // Built from the sentences as recognised; the backstop's replacements are made afterwards and
    // reach only the text to be polished.
    const std::optional<TranscriptPolisher::ScreenParts> screen =
        polishScreenParts(events, ocr, recognition.output);
    TranscriptOutput output = applyBackstop(recognition.output, folder, ocr);
    const std::optional<QString> recordingID = readRecordingID(folder);
    // Must be read before writeSession replaces "transcript.json", which is where both values come
    // from.
    const auto [tone, note] = previousTone(folder);

    Task<TranscriptPolisher::Polished> polishing =
        steps.polish(output, screen ? screen->text : QString(), recordingID, tone, note);
    // An empty result means the polish took longer than its own limit of 45 s. That does not fail
    // the run, unlike passing the overall limit.
    const std::optional<TranscriptPolisher::Polished> polished =
        co_await withDeadline(kPolishLimitSeconds, std::move(polishing));
    co_await on(mainExecutor());
    // A polish that answered supplies both transcript and error. After a timeout the text from the
    // backstop stays and only the error is set.
    if (polished) {
        output = polished->transcript;
        output.polishError = polished->error;
    } else {
        output.polishError = kPolishTimeout;
    }
    // Set after the branches above, since the polished transcript replaces the whole output.
    // Storing them again lets the next retranscription find the same tone and note.
    output.tone = tone ? std::optional(Tone::rawValue(*tone)) : std::nullopt;
    output.toneNote = note;

    installGuide();
    const QString markdown = steps.render({.folder = folder,
                                           .events = events,
                                           .listed = finalListing,
                                           .keyFrames = keyFrames,
                                           .output = output,
                                           .failure = recognition.failure});
    // The last suspension of the run. Nothing is awaited between the check below and the end of
    // the writes, so on the main thread the claim cannot be withdrawn halfway; adding an await
    // after this line would break that.
    const CancelToken cancel = co_await currentCancelToken();
    if (!Runs::shared().isCurrent(key, token) || cancel.isCancelled())
        co_return RetranscribeFailure(Kind::timeout);
    // The new event lines are built from the lines read at the start, together with the final
    // listing that was also rendered, so both files list the same events.
    if (const Status written = writeSession(
            folder, output, screen,
            relisting::rewrittenLines(lines, candidates, finalListing, listing), markdown);
        !written)
        co_return RetranscribeFailure(Kind::file, written.error().message);
    co_return markdown;
}

// The program's own steps.

// The recogniser the settings and the cloud gate choose, with no live one to take over from.
Task<Recognition> transcribeRecording(QString video, std::vector<InputEvent> events)
{
    Task<PostProcessor::Transcribed> transcribing = PostProcessing::transcribe(
        std::move(video), std::move(events), nullptr, nullptr,
        PostProcessor::Transcription::standard(), [](const QString&) {}, nullptr);
    PostProcessor::Transcribed transcribed = co_await std::move(transcribing);
    // Text and error are handed on together, so a recognition that broke off partway keeps the
    // segments it has.
    co_return Recognition{std::move(transcribed.transcript), std::move(transcribed.error)};
}

Task<TranscriptPolisher::Polished> polishTranscript(TranscriptOutput output, QString screen,
                                                    std::optional<QString> recordingID,
                                                    std::optional<Tone::Value> tone,
                                                    std::optional<QString> note)
{
    Task<TranscriptPolisher::Polished> polishing =
        TranscriptPolisher::polish(std::move(output), std::move(screen), std::move(recordingID),
                                   false, tone, std::move(note), nullptr, [](const QString&) {});
    co_return co_await std::move(polishing);
}

} // namespace

// Looks for an override at each call; perform calls it once and so keeps one set of steps for the
// whole run.
const Steps& Steps::current()
{
    if (const Steps* replaced = ScopedOverride<Steps>::active())
        return *replaced;
    return programs();
}

// Built once and shared. Unloading the model is spawned as a task of its own, so the caller goes
// on without waiting for it.
const Steps& Steps::programs()
{
    static const Steps own{
        .transcribe = transcribeRecording,
        .releaseModel = [] { spawn(mainExecutor(), WhisperHost::shared().unload()); },
        .polish = polishTranscript,
        .render =
            [](const RenderInput& input) {
                return SessionWriter::render(input.folder, input.events, input.listed,
                                             input.keyFrames, input.output, input.failure);
            },
        .markStaleSelections = PostProcessor::markStaleSelections,
    };
    return own;
}

// A recording of 60 s gets 60 * 1.5 + 180 = 270 s, the same as one of unknown length; one of 600 s
// gets 1080 s.
double timeLimit(std::optional<double> recordingSeconds)
{
    if (!recordingSeconds)
        return kUnknownLengthLimitSeconds;
    return *recordingSeconds * kSecondsPerRecordedSecond + kBaseLimitSeconds;
}

bool canRetranscribe(const QString& folder)
{
    if (!QFileInfo::exists(sessionVideo(folder)))
        return false;
    for (const QString& name :
         {SessionFiles::kRawEvents, SessionFiles::kMeta, SessionFiles::kEvents, SessionFiles::kSession})
        if (!QFileInfo::exists(inFolder(folder, name)))
            return false;
    return true;
}

// Only the session backup's name is tested; the other backups of a run take over the stamp found
// here.
QString backupStamp(const QString& folder)
{
    const auto now = [] {
        const auto wall = currentClock().wallTime();
        return QDateTime::fromMSecsSinceEpoch(
                   std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch())
                       .count())
            .toLocalTime()
            .toString(kStampFormat);
    };
    QString stamp = now();
    // The clock is read again on each turn while the counter goes on, so a stamp may move to the
    // next second and still carry a suffix, such as 140710-3 after 140709-2 was taken.
    for (int counter = 2; QFileInfo::exists(sessionBackup(folder, stamp)); ++counter)
        stamp = now() + u'-' + QString::number(counter);
    return stamp;
}

// A second call for a claimed folder returns busy at once and leaves the running one alone.
Task<Retranscribed<QString>> run(QString folder)
{
    const QString key = canonicalFolder(folder);
    const std::optional<QUuid> token = Runs::shared().begin(key);
    if (!token)
        co_return RetranscribeFailure(Kind::busy);
    const double limit = timeLimit(platform::mediaDuration().seconds(sessionVideo(folder)));
    std::optional<Retranscribed<QString>> markdown;
    // The steps' tasks may still end in an exception (a cancellation, a library's failure); the
    // run ends either way before it is passed on.
    std::exception_ptr failure;
    try {
        Task<Retranscribed<QString>> work = perform(folder, key, *token);
        markdown = co_await withDeadline(limit, std::move(work));
    } catch (...) {
        failure = std::current_exception();
    }
    // Also stops work that outlived the limit: with the claim gone, perform finds its token no
    // longer current at its last check and returns without writing.
    Runs::shared().end(key, *token);
    if (failure)
        std::rethrow_exception(failure);
    // No value and no exception means that the deadline passed first.
    if (!markdown)
        co_return RetranscribeFailure(Kind::timeout);
    co_return std::move(*markdown);
}

// Fills either the text or the error. Exceptions derived from std::exception become the error;
// others still reach the caller.
Task<Outcome> runDescribed(QString folder)
{
    Outcome outcome;
    try {
        Task<Retranscribed<QString>> running = run(std::move(folder));
        const Retranscribed<QString> markdown = co_await std::move(running);
        if (markdown)
            outcome.text = *markdown;
        else
            outcome.error = markdown.error().description();
    } catch (const std::exception& failure) {
        // What a step's library threw.
        outcome.error = QString::fromUtf8(failure.what());
    }
    co_return outcome;
}

} // namespace quillon::ui::retranscribe
