#include "session/InterruptedSessions.h"

#include "core/Files.h"
#include "core/Json.h"
#include "platform/RecordedMedia.h"
#include "pointing/InputEvent.h"
#include "recording/RecordingRebuild.h"
#include "recording/RecordingRepair.h"
#include "services/L.h"
#include "services/SessionFiles.h"
#include "services/SessionRetention.h"
#include "services/SessionStore.h"
#include "session/PostProcessor.h"
#include "session/SessionMeta.h"
#include "session/SessionWriter.h"
#include "speech/DebugLine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace quillon::InterruptedSessions {

namespace {

// As the stop writes them: compact, "/" escaped.
const JsonWriteOptions kSideFileJson{.sortedKeys = false, .pretty = false, .escapeSlashes = true};

// A recording whose sound journal is left was never finished, even where its session was.
bool hasRecording(const QString& folder)
{
    const QString video = sessionVideo(folder);
    return QFileInfo::exists(video) || hasSoundJournal(video);
}

bool isUnfinished(const QString& folder)
{
    const QDir dir(folder);
    return isRealFolder(folder) && !dir.exists(SessionFiles::kSession) &&
           !dir.exists(SessionFiles::kCancelled) && hasRecording(folder);
}

bool hasUnfinishedRecording(const QString& folder)
{
    return isRealFolder(folder) && !QDir(folder).exists(SessionFiles::kCancelled) &&
           hasSoundJournal(sessionVideo(folder));
}

// The stop's record of the session; one made from the recording when the stop never came.
Result<SessionMeta> sessionMeta(const QString& folder, QSize videoSize)
{
    Result<SessionMeta> stored = SessionMeta::read(folder);
    if (stored || stored.error().kind != ErrorKind::NotFound)
        return stored;
    const SessionMeta made{folderCreationDate(folder).value_or(currentClock().wallTime()),
                           videoSize.width(), videoSize.height(), std::nullopt};
    const Status written = writeAtomically(QDir(folder).filePath(SessionFiles::kMeta),
                                           writeJson(made.toJson(), kSideFileJson));
    if (!written)
        return written.error();
    return made;
}

// The events the stop recorded; none, written as such, when it never came.
Result<std::vector<InputEvent>> recordedEvents(const QString& folder)
{
    Result<std::vector<InputEvent>> stored = InputEvent::readSessionEvents(folder);
    if (stored || stored.error().kind != ErrorKind::NotFound)
        return stored;
    const Status written =
        writeAtomically(QDir(folder).filePath(SessionFiles::kRawEvents), QByteArrayLiteral("[]"));
    if (!written)
        return written.error();
    return std::vector<InputEvent>();
}

// The text the processing heard before it ended, as the session's; without it the session says
// that it was never transcribed, and nothing about what it holds.
QString sessionText(const QString& folder, const std::vector<InputEvent>& events)
{
    const std::optional<TranscriptOutput> heard =
        TranscriptOutput::readFile(QDir(folder).filePath(SessionFiles::kTranscript));
    if (heard && !heard->segments.empty())
        return SessionWriter::render(folder, events, {}, {}, *heard, std::nullopt);
    return SessionWriter::render(folder, events, {}, {}, TranscriptOutput{},
                                 L(QStringLiteral("out.interrupted")),
                                 SessionWriter::ShotNames::onDisk, SessionWriter::Heard::never);
}

Status writeSessionFiles(const QString& folder, const SessionMeta& meta,
                         const std::vector<InputEvent>& recorded)
{
    const QDir dir(folder);
    const std::vector<InputEvent> events = PostProcessor::markStaleSelections(recorded);
    // One line per recorded event, none listed, as a retranscription expects to find them.
    if (!dir.exists(SessionFiles::kEvents)) {
        const Status written = writeAtomically(
            dir.filePath(SessionFiles::kEvents),
            PostProcessor::eventsFileText(events, {}, {}, double(meta.videoWidth),
                                          double(meta.videoHeight)));
        if (!written)
            return written;
    }
    // Owed before the session is finished, so that an end of the program from here on still
    // leaves the notice to the next start.
    if (const Status marked =
            writeAtomically(dir.filePath(SessionFiles::kRecoveryUntold), QByteArrayView());
        !marked)
        return marked;
    // Last: its presence marks the session finished.
    return writeAtomically(dir.filePath(SessionFiles::kSession),
                           sessionText(folder, events).toUtf8());
}

void report(const QString& folder, const QString& what)
{
    debugLine(QStringLiteral("[recovery] ") + folder + QStringLiteral(": ") + what);
}

bool failed(const QString& folder, const Error& error)
{
    report(folder, error.message);
    return false;
}

// The whole recording the folder's files allow: rebuilt from its sound journal, which holds the
// sound up to the end of capture, else the cut file's fragments. A recording that stays cut is
// still read up to its cut.
void restoreRecording(const QString& folder)
{
    const QString video = sessionVideo(folder);
    if (hasSoundJournal(video)) {
        const Status rebuilt = rebuildFromJournal(video);
        if (rebuilt)
            return;
        report(folder, rebuilt.error().message);
    }
    if (const Status repaired = repairRecording(video); !repaired)
        report(folder, repaired.error().message);
}

} // namespace

bool recoverFolder(const QString& folder)
{
    if (!isUnfinished(folder))
        return false;
    restoreRecording(folder);
    const QString video = sessionVideo(folder);
    const std::optional<QSize> videoSize = recordedVideoSize(video);
    if (!videoSize || !platform::recordedMedia().hasAudioTrack(video)) {
        report(folder, QStringLiteral("the recording holds no sound"));
        return false;
    }
    const Result<SessionMeta> meta = sessionMeta(folder, *videoSize);
    if (!meta)
        return failed(folder, meta.error());
    const Result<std::vector<InputEvent>> events = recordedEvents(folder);
    if (!events)
        return failed(folder, events.error());
    if (const Status written = writeSessionFiles(folder, *meta, *events); !written)
        return failed(folder, written.error());
    return true;
}

QStringList untold()
{
    QStringList folders;
    const QDir root(sessionsRoot());
    for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name)) {
        const QDir dir(root.filePath(name));
        if (isRealFolder(dir.path()) && dir.exists(SessionFiles::kRecoveryUntold) &&
            dir.exists(SessionFiles::kSession))
            folders.append(dir.path());
    }
    return folders;
}

void told(const QStringList& folders)
{
    for (const QString& folder : folders)
        QFile::remove(QDir(folder).filePath(SessionFiles::kRecoveryUntold));
}

QStringList recover(WallTime launchedAt)
{
    QStringList recovered;
    const QDir root(sessionsRoot());
    const QStringList names = root.entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& name : names) {
        const QString folder = root.filePath(name);
        const std::optional<WallTime> made = folderCreationDate(folder);
        if (!made || *made >= launchedAt)
            continue;
        if (recovered.isEmpty() && isUnfinished(folder))
            installGuide(); // the session file's footer names it
        if (recoverFolder(folder))
            recovered.append(folder);
        else if (hasUnfinishedRecording(folder))
            // Its session was finished without the recording (a full disk): the text stays.
            restoreRecording(folder);
    }
    return recovered;
}

} // namespace quillon::InterruptedSessions
