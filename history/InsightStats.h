#pragma once
// The summary of the usage log that the insights and the share cards show: counts over the last
// seven calendar days or over all time, and the calendar figures (per-day words, streaks), which
// always cover the whole log.

#include "core/Calendar.h"
#include "history/AppUsage.h"
#include "history/UsageEntry.h"

#include <map>
#include <optional>
#include <vector>

namespace quillon::history {

enum class InsightRange { week, all };

// "week" or "all"; none for any other text.
std::optional<InsightRange> insightRangeFromRaw(const QString& raw);
QString rawValue(InsightRange range);
// The setting `insightsRange` as the insights read it: "all" is all time, anything else a week.
InsightRange storedInsightRange();

struct InsightStats
{
    InsightRange range = InsightRange::week;
    std::int64_t words = 0;
    std::int64_t recordings = 0;
    std::int64_t shots = 0;
    std::int64_t points = 0;
    // Entries with at least one word and a duration above 0.
    std::int64_t talkWords = 0;
    double talkSeconds = 0;
    double typingSeconds = 0;
    // Typing minus talking, never below 0.
    double savedSeconds = 0;
    std::vector<AppUsage> apps;
    std::int64_t pasted = 0;
    std::int64_t copied = 0;
    std::int64_t cleaned = 0;
    std::int64_t fillers = 0;
    std::int64_t fixes = 0;
    std::optional<WallTime> cleanupSince;
    // Start of each day with an entry (whole log) to that day's words.
    std::map<WallTime, std::int64_t> perDay;
    std::int64_t streak = 0;
    std::int64_t longest = 0;
    std::int64_t allWords = 0;
    std::int64_t activeDays = 0;

    bool operator==(const InsightStats&) const = default;

    static InsightStats compute(const std::vector<UsageEntry>& usage, InsightRange range,
                                WallTime now, const Calendar& calendar = Calendar::current());
};

} // namespace quillon::history
