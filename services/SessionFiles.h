#pragma once
// The names of the files of a session folder and of the data folder beside them. Each file is
// written and read by its owner; only the names are fixed here. Names that begin with "." are
// the machine's own files.

#include <QString>

namespace quillon::SessionFiles {

inline const QString video = QStringLiteral("rec.mp4");
inline const QString olderVideo = QStringLiteral("recording.mp4"); // sessions of older versions
inline const QString recordingId = QStringLiteral(".recording-id");
inline const QString meta = QStringLiteral(".meta.json");
inline const QString rawEvents = QStringLiteral(".raw-events.json");
inline const QString events = QStringLiteral("events.jsonl");
inline const QString transcript = QStringLiteral("transcript.json");
inline const QString session = QStringLiteral("session.md");
inline const QString sessionBeforeFirstEdit = QStringLiteral("session.orig.md");
// "session.before-" + "yyyyMMdd-HHmmss" + ".md": backups before later edits.
inline const QString sessionBackupPrefix = QStringLiteral("session.before-");
inline const QString stillScreens = QStringLiteral(".screens"); // a folder
inline const QString screenContext = QStringLiteral(".screen-context.json");
inline const QString screenFilter = QStringLiteral(".screen-filter.json");
inline const QString corrections = QStringLiteral(".corrections.json");
inline const QString contribute = QStringLiteral(".contribute.json");
inline const QString diagnostics = QStringLiteral(".diag.json");

// The most a reader takes of a session's text files: far beyond what an hour's recording
// writes, and small enough that a damaged or hostile file cannot exhaust memory.
inline constexpr qint64 kTextFileLimitBytes = 64 << 20;

// In the data folder itself.
inline const QString guide = QStringLiteral("GUIDE.md");
inline const QString cancelled = QStringLiteral(".cancelled"); // a folder

} // namespace quillon::SessionFiles
