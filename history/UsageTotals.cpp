/*
 * Reduces the usage entries to totals in one pass, then reads the last seven days out of a word
 * count per day filled in that same pass. The map is keyed by the calendar's start of day, so
 * filling and lookup must both go through startOfDay.
 */
#include "history/UsageTotals.h"

#include "core/Saturating.h"

#include <algorithm>
#include <map>

namespace quillon::history {

UsageTotals UsageTotals::compute(const std::vector<UsageEntry>& usage, WallTime now,
                                 const Calendar& calendar)
{
    UsageTotals totals;
    const WallTime today = calendar.startOfDay(now);
    std::map<WallTime, std::int64_t> wordsByDay;
    AppTally apps;
    for (const UsageEntry& entry : usage) {
        addSaturating(totals.words, entry.words);
        addSaturating(totals.shots, entry.shots);
        addSaturating(totals.points, entry.points);
        addSaturating(wordsByDay[calendar.startOfDay(entry.date)], entry.words);
        // Clamped per entry, before the sum: 90 s of typing against 60 s of dictation adds 0.5
        // minutes, and 60 against 90 adds 0 instead of taking 0.5 away.
        addFinite(totals.savedMinutes, std::max(entry.typingSeconds - entry.duration, 0.0) / 60.0);
        if (entry.app && entry.pasted.value_or(false)) {
            ++totals.pastedCount;
            apps.add(*entry.app, entry.bundleID);
        }
    }
    totals.recordings = std::int64_t(usage.size());
    for (int offset = -6; offset <= 0; ++offset) {
        const auto day = calendar.addingDays(today, offset);
        if (!day)
            continue;
        const WallTime start = calendar.startOfDay(*day);
        const auto found = wordsByDay.find(start);
        const std::int64_t words = found == wordsByDay.end() ? 0 : found->second;
        // A day without entries is still listed, with 0 words.
        totals.days.push_back({start, words});
        addSaturating(totals.weekWords, words);
    }
    totals.apps = apps.sorted();
    return totals;
}

} // namespace quillon::history
