#pragma once
// The names of the files of a session folder and of the data folder beside them. Each file is
// written and read by its owner; only the names are fixed here. Names that begin with "." are
// the machine's own files.

#include <QString>

namespace quillon::SessionFiles {

inline const QString kVideo = QStringLiteral("rec.mp4");
// The recording's sound as it was captured, until the video file is complete.
inline const QString kSoundJournal = QStringLiteral(".rec.sound");
inline const QString kOlderVideo = QStringLiteral("recording.mp4"); // sessions of older versions
inline const QString kRecordingId = QStringLiteral(".recording-id");
inline const QString kMeta = QStringLiteral(".meta.json");
inline const QString kRawEvents = QStringLiteral(".raw-events.json");
inline const QString kEvents = QStringLiteral("events.jsonl");
inline const QString kTranscript = QStringLiteral("transcript.json");
inline const QString kSession = QStringLiteral("session.md");
inline const QString kSessionBeforeFirstEdit = QStringLiteral("session.orig.md");
// "session.before-" + "yyyyMMdd-HHmmss" + ".md": backups before later edits.
inline const QString kSessionBackupPrefix = QStringLiteral("session.before-");
inline const QString kStillScreens = QStringLiteral(".screens"); // a folder
inline const QString kScreenContext = QStringLiteral(".screen-context.json");
inline const QString kScreenFilter = QStringLiteral(".screen-filter.json");
inline const QString kCorrections = QStringLiteral(".corrections.json");
inline const QString kContribute = QStringLiteral(".contribute.json");
inline const QString kDiagnostics = QStringLiteral(".diag.json");
// Present from a session's recovery at a launch until the user has been told of it.
inline const QString kRecoveryUntold = QStringLiteral(".recovery-untold");

// The most a reader takes of a session's text files: far beyond what an hour's recording
// writes, and small enough that a damaged or hostile file cannot exhaust memory.
inline constexpr qint64 kTextFileLimitBytes = 64 << 20;

// In the data folder itself.
inline const QString kGuide = QStringLiteral("GUIDE.md");
inline const QString kCancelled = QStringLiteral(".cancelled"); // a folder

} // namespace quillon::SessionFiles
