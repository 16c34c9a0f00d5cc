#pragma once
// One past dictation as the history shows it, read back from its session folder. Loading is a
// pure function of the folder's files: it keeps no state, reports nothing and runs on any thread.

#include "core/Clock.h"
#include "services/RecordingDiag.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace quillon {

struct HistoryItem
{
    // The folder name, "@" and the start time in whole seconds since 1970; also the key of the
    // dictation's usage record.
    QString id;
    QString dir;
    WallTime date;
    double duration = 0;
    // The spoken text as the session file shows it (cleaned and polished).
    QString speech;
    // The transcript before clean-up; the speech when there is none.
    QString raw;
    // Paths of the numbered screenshots, in number order.
    QStringList shots;
    std::int64_t actions = 0;
    std::int64_t points = 0;
    std::optional<QString> app;
    std::optional<QString> bundleID;
    std::optional<bool> pasted;
    bool hasVideo = false;
    std::int64_t words = 0;
    double typingSeconds = 0;

    bool operator==(const HistoryItem&) const = default;

    // None when `dir` is not a readable folder (a symbolic link is none) or has no readable
    // "session.md". The loader never sets `bundleID` or `pasted` and takes `app` from the input
    // events alone; the history store fills them from the usage log.
    static std::optional<HistoryItem> load(const QString& dir);
};

// What the per-recording diagnostics store of a session: its shown points, and the history
// item's words (0 without an item), so diagnostics and statistics report one number.
RecordingCounts recordingCounts(const QString& sessionFolder);

} // namespace quillon
