#pragma once
// Retention: session folders go after `keepDays`, their videos after `keepVideoDays`, and the
// oldest sessions while the kept ones exceed `maxTotalGB`. The same sweep ages out session
// folders left in the folders of the product's earlier names. Hidden entries, files and
// symbolic links are never touched, and nothing outside the sweep roots is deleted.

#include "core/Clock.h"
#include "core/ScopedOverride.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace quillon {

// The limits as the settings give them, read afresh on every call. A stored value that is not a
// number counts as absent; a value that would delete everything is clamped.
double keepDaysSetting(); // days, 7 when absent, at least 1
double keepVideoDays();   // days, 1 when absent, at least 1
qint64 maxTotalBytes();   // maxTotalGB x 2^30, 2^31 when absent, at least 2^30

// Bytes of all files below the folder, hidden ones included, links not followed; 0 when the
// folder cannot be listed.
qint64 folderSize(const QString& folder);

// ~/.Orvex, ~/.vantrel and the "sessions" folder of the earlier product's cache, in this order.
QStringList legacySessionRoots();

// When a folder was created: its birth time, else its modification time; none when neither can
// be read (such a folder is left alone).
std::optional<WallTime> folderCreationDate(const QString& folder);

// One sweep over the data folder and the legacy roots, sparing `keeping` entirely. Reports
// nothing; a failed deletion is skipped.
void sweepSessions(const std::optional<QString>& keeping = std::nullopt);

// Test hooks, restored when the struct goes out of scope.
struct RetentionHooks
{
    std::function<std::optional<WallTime>(const QString& folder)> creationDate;

    RetentionHooks() = default;
    RetentionHooks(const RetentionHooks&) = delete;
    RetentionHooks& operator=(const RetentionHooks&) = delete;

private:
    ScopedOverride<RetentionHooks> m_inPlace{*this};
};

} // namespace quillon
