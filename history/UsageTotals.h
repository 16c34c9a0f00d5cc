#pragma once
// The home page's summary of the usage log.

#include "core/Calendar.h"
#include "history/AppUsage.h"
#include "history/UsageEntry.h"

#include <vector>

namespace quillon::history {

struct DayWords
{
    WallTime date;
    std::int64_t words = 0;
    bool operator==(const DayWords&) const = default;
};

struct UsageTotals
{
    std::int64_t words = 0;
    std::int64_t recordings = 0;
    std::int64_t shots = 0;
    std::int64_t points = 0;
    // Minutes saved against typing; a dictation slower than typing adds nothing.
    double savedMinutes = 0;
    std::int64_t weekWords = 0;
    // The seven days ending today, oldest first.
    std::vector<DayWords> days;
    std::vector<AppUsage> apps;
    // Pasted dictations with a known application.
    std::int64_t pastedCount = 0;

    static UsageTotals compute(const std::vector<UsageEntry>& usage, WallTime now,
                               const Calendar& calendar);
};

} // namespace quillon::history
