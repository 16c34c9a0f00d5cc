/*
 * Reduces the usage log to one statistics value in a single pass, followed by figures derived from
 * the totals. Every entry feeds the per-day words and the overall word count; only those inside
 * the chosen range go on to countInRange. Streaks are worked out last, since they walk the
 * finished per-day map, whose keys are starts of day in the same calendar.
 */
#include "history/InsightStats.h"

#include "core/Saturating.h"
#include "platform/Defaults.h"

#include <set>

namespace quillon::history {

namespace {

void countInRange(const UsageEntry& entry, InsightStats& stats, AppTally& apps)
{
    addSaturating(stats.words, entry.words);
    addSaturating(stats.shots, entry.shots);
    addSaturating(stats.points, entry.points);
    ++stats.recordings;
    // Talking and typing time are summed over the same entries, so that speed and saved time
    // compare like with like. An entry of 0 words lasting 30 seconds adds to neither.
    if (entry.words >= 1 && entry.duration > 0) {
        addSaturating(stats.talkWords, entry.words);
        addFinite(stats.talkSeconds, entry.duration);
        addFinite(stats.typingSeconds, entry.typingSeconds);
    }
    // An entry without a paste mark matches neither this test nor the one for false, so pasted and
    // copied together can be less than the recordings.
    if (entry.pasted == true) {
        ++stats.pasted;
        if (entry.app)
            apps.add(*entry.app, entry.bundleID);
    } else if (entry.pasted == false) {
        ++stats.copied;
    }
    // The presence of a filler count, even 0, marks an entry as cleaned; a missing fix count then
    // adds 0. The earliest such date is kept, whatever the order of the log.
    if (entry.fillers) {
        ++stats.cleaned;
        addSaturating(stats.fillers, *entry.fillers);
        addSaturating(stats.fixes, entry.fixes.value_or(0));
        if (!stats.cleanupSince || *stats.cleanupSince > entry.date)
            stats.cleanupSince = entry.date;
    }
}

// Gives the same day back when the calendar cannot step further, which a loop over days must check
// for.
WallTime dayBefore(const Calendar& calendar, WallTime day)
{
    return calendar.startOfDay(calendar.addingDays(day, -1).value_or(day));
}

// A day still without an entry does not break the streak: with entries on Monday to Wednesday,
// Thursday shows 3, and 4 after its first entry.
std::int64_t streakEndingToday(const InsightStats& stats, WallTime today, const Calendar& calendar)
{
    WallTime anchor = stats.perDay.contains(today) ? today : dayBefore(calendar, today);
    std::int64_t streak = 0;
    while (stats.perDay.contains(anchor)) {
        ++streak;
        const WallTime previous = dayBefore(calendar, anchor);
        if (previous == anchor)
            break;
        anchor = previous;
    }
    return streak;
}

// Relies on the map's date order. Entries on days 1, 2, 3, 5 and 6 give runs of 1, 2, 3, 1, 2, so
// the longest is 3.
std::int64_t longestRun(const InsightStats& stats, const Calendar& calendar)
{
    std::int64_t longest = 0;
    std::int64_t run = 0;
    std::optional<WallTime> previous;
    for (const auto& [day, words] : stats.perDay) {
        const auto expected = previous ? calendar.addingDays(*previous, 1) : std::nullopt;
        run = expected && calendar.startOfDay(*expected) == day ? run + 1 : 1;
        longest = std::max(longest, run);
        previous = day;
    }
    return longest;
}

} // namespace

std::optional<InsightRange> insightRangeFromRaw(const QString& raw)
{
    if (raw == QStringLiteral("week"))
        return InsightRange::week;
    if (raw == QStringLiteral("all"))
        return InsightRange::all;
    return std::nullopt;
}

QString rawValue(InsightRange range)
{
    return range == InsightRange::all ? QStringLiteral("all") : QStringLiteral("week");
}

InsightRange storedInsightRange()
{
    const auto stored = platform::settings()->string(QStringLiteral("insightsRange"));
    return stored == QStringLiteral("all") ? InsightRange::all : InsightRange::week;
}

InsightStats InsightStats::compute(const std::vector<UsageEntry>& usage, InsightRange range,
                                   WallTime now, const Calendar& calendar)
{
    InsightStats stats;
    stats.range = range;
    const WallTime today = calendar.startOfDay(now);
    // Seven days with today included: on the 10th the range starts on the 4th.
    const std::optional<WallTime> rangeStart =
        range == InsightRange::all ? std::nullopt
                                   : std::optional(calendar.addingDays(today, -6).value_or(today));
    AppTally apps;
    std::set<WallTime> days;
    for (const UsageEntry& entry : usage) {
        const WallTime day = calendar.startOfDay(entry.date);
        // Comes before the range check so that the calendar figures cover the whole log. It also
        // creates the day for an entry of 0 words, which therefore counts towards streaks.
        addSaturating(stats.perDay[day], entry.words);
        addSaturating(stats.allWords, entry.words);
        if (rangeStart && day < *rangeStart)
            continue;
        days.insert(day);
        countInRange(entry, stats, apps);
    }
    stats.savedSeconds = std::max(stats.typingSeconds - stats.talkSeconds, 0.0);
    stats.activeDays = std::int64_t(days.size());
    stats.apps = apps.sorted();
    stats.streak = streakEndingToday(stats, today, calendar);
    stats.longest = longestRun(stats, calendar);
    return stats;
}

} // namespace quillon::history
