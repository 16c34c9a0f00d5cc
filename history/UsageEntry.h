#pragma once
// One dictation in the usage log. The log keeps it after the session folder is gone, and every
// statistic is computed from it.

#include "core/Clock.h"
#include "core/Json.h"
#include "history/CleanupCount.h"
#include "history/HistoryItem.h"

#include <QHash>
#include <QString>

#include <cstdint>
#include <optional>

namespace quillon::history {

// Clean-up counts by history item id.
using CleanupCounts = QHash<QString, CleanupCount>;

struct UsageEntry
{
    // The id of the session's history item.
    QString key;
    WallTime date;
    std::int64_t words = 0;
    double typingSeconds = 0;
    double duration = 0;
    std::int64_t shots = 0;
    std::int64_t points = 0;
    // Set only on entries whose `pasted` is true.
    std::optional<QString> app;
    std::optional<QString> bundleID;
    std::optional<bool> pasted;
    // Both present or both absent.
    std::optional<std::int64_t> fillers;
    std::optional<std::int64_t> fixes;

    bool operator==(const UsageEntry&) const = default;

    static UsageEntry fromItem(const HistoryItem& item);
    // Also takes the item's clean-up counts from the map, when it holds them.
    static UsageEntry fromItem(const HistoryItem& item, const CleanupCounts& counts);

    void setCleanup(const std::optional<CleanupCount>& count);

    // The object of "usage.json": dates in whole seconds, absent fields left out.
    JsonValue toJson() const;
    // None when a required key is missing or any known key has a value of the wrong type.
    static std::optional<UsageEntry> fromJson(const JsonValue& value);
};

} // namespace quillon::history
