/*
 * Feeds small hand-built usage logs to InsightStats::compute() and pins the figures that come out:
 * sums, active days, streaks, counts per application and clean-up figures. entry() builds a log
 * entry whose typing time follows from its word count, and week() computes the week range at one
 * fixed noon, so the expected numbers can be worked out by hand. Tests that need another moment or
 * time zone pass their own. The last two tests hold UsageTotals to the same saturation rule and
 * check the raw and stored forms of the range.
 */
#include "history/InsightStats.h"
#include "history/UsageTotals.h"

#include "core/IsoDate.h"
#include "platform/MemoryDefaults.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quillon;
using namespace quillon::history;

namespace {

WallTime at(const char* iso)
{
    // The result is dereferenced unchecked, so the text has to be a valid ISO date.
    return *parseIsoDate(QString::fromLatin1(iso));
}

// Typing time is 1.5 s a word, so the default 10 words give 15 s of typing against 4 s of talk.
// Tests that care about saved time rely on this ratio.
UsageEntry entry(const char* date, std::int64_t words = 10, double duration = 4)
{
    UsageEntry e;
    e.key = QString::fromLatin1(date);
    e.date = at(date);
    e.words = words;
    e.typingSeconds = double(words) * 1.5;
    e.duration = duration;
    return e;
}

// Wednesday 18 March 2026, noon, in UTC with weeks from Monday.
const WallTime kNow = at("2026-03-18T12:00:00Z");
const Calendar kUtc("UTC", 2);

InsightStats week(const std::vector<UsageEntry>& usage, WallTime now = kNow,
                  const Calendar& calendar = kUtc)
{
    return InsightStats::compute(usage, InsightRange::week, now, calendar);
}

} // namespace

// The range is the one field that differs from a default-constructed result; all other figures
// stay at their defaults.
TEST(InsightStats, AnEmptyLogGivesNothingInEitherRange)
{
    for (const InsightRange range : {InsightRange::week, InsightRange::all}) {
        const InsightStats stats = InsightStats::compute({}, range, kNow, kUtc);
        InsightStats expected;
        expected.range = range;
        EXPECT_EQ(stats, expected);
    }
}

// The entry has a duration of 4 s but no words, so it adds neither words nor seconds to the talk
// figures. Its day still gets a key in perDay with the value 0, and that is enough for a streak of
// 1.
TEST(InsightStats, AnEntryOfTodayWithoutWordsKeepsTheStreakButIsNoTalk)
{
    const InsightStats stats = week({entry("2026-03-18T08:00:00Z", 0)});
    EXPECT_EQ(stats.recordings, 1);
    EXPECT_EQ(stats.activeDays, 1);
    EXPECT_EQ(stats.streak, 1);
    EXPECT_EQ(stats.longest, 1);
    EXPECT_EQ(stats.perDay, (std::map<WallTime, std::int64_t>{{at("2026-03-18T00:00:00Z"), 0}}));
    EXPECT_EQ(stats.talkWords, 0);
    EXPECT_EQ(stats.talkSeconds, 0);
    EXPECT_EQ(stats.typingSeconds, 0);
}

// The 20 words without a duration count in words (20 + 40 = 60) but not as talk. The other entry
// gives 40 * 1.5 = 60 s of typing against 10 s of talk, so 50 s are saved.
TEST(InsightStats, OnlyEntriesWithWordsAndADurationAreTalk)
{
    const InsightStats stats =
        week({entry("2026-03-18T08:00:00Z", 20, 0), entry("2026-03-18T09:00:00Z", 40, 10)});
    EXPECT_EQ(stats.words, 60);
    EXPECT_EQ(stats.talkWords, 40);
    EXPECT_DOUBLE_EQ(stats.talkSeconds, 10);
    EXPECT_DOUBLE_EQ(stats.typingSeconds, 60);
    EXPECT_DOUBLE_EQ(stats.savedSeconds, 50);
    // Two words take 3 s to type but 100 s were spoken; the difference of -97 s is raised to 0.
    EXPECT_EQ(week({entry("2026-03-18T08:00:00Z", 2, 100)}).savedSeconds, 0);
}

// The word counts are powers of two, so a sum tells exactly which entries went in: 11 is 1 + 2 +
// 8, without the 4 from seven days before.
TEST(InsightStats, TheWeekIsTheSevenCalendarDaysEndingToday)
{
    const std::vector<UsageEntry> usage = {
        entry("2026-03-12T00:00:00Z", 1), // six days before today, first moment
        entry("2026-03-12T23:59:59Z", 2), // six days before, last moment
        entry("2026-03-11T23:59:59Z", 4), // seven days before
        entry("2026-03-25T10:00:00Z", 8), // after today: there is no upper bound
    };
    const InsightStats stats = week(usage);
    EXPECT_EQ(stats.words, 11);
    EXPECT_EQ(stats.recordings, 3);
    EXPECT_EQ(stats.activeDays, 2);
    EXPECT_EQ(stats.allWords, 15);
    // perDay and allWords ignore the range: the 11th keeps its key although the week leaves it
    // out, next to the 12th and the 25th.
    EXPECT_EQ(stats.perDay.size(), 3u);
    const InsightStats all = InsightStats::compute(usage, InsightRange::all, kNow, kUtc);
    EXPECT_EQ(all.words, 15);
    EXPECT_EQ(all.activeDays, 3);
}

TEST(InsightStats, DaysFollowTheCalendarsTimeZone)
{
    // 23:30 UTC on the 11th is already the 12th in Berlin: inside the week there, outside in UTC.
    const std::vector<UsageEntry> usage = {entry("2026-03-11T23:30:00Z", 5)};
    const Calendar berlin("Europe/Berlin", 2);
    EXPECT_EQ(week(usage, kNow, berlin).words, 5);
    EXPECT_EQ(week(usage, kNow, kUtc).words, 0);
    // Keys of perDay are the first moment of the local day. Berlin is one hour ahead of UTC here,
    // so the 12th begins at 23:00 UTC on the 11th.
    EXPECT_EQ(week(usage, kNow, berlin).perDay.begin()->first, at("2026-03-11T23:00:00Z"));
}

// A run that ended yesterday still counts, so a day without an entry so far does not reset it.
// With entries on the 16th and 17th the streak is 2 on the 18th and 0 on the 19th; with a gap on
// the 17th, only the 18th counts.
TEST(InsightStats, TheStreakEndsTodayOrYesterday)
{
    struct Case
    {
        std::vector<const char*> days;
        const char* now;
        std::int64_t streak;
    };
    const Case cases[] = {
        {{"2026-03-16T10:00:00Z", "2026-03-17T10:00:00Z"}, "2026-03-18T12:00:00Z", 2},
        {{"2026-03-16T10:00:00Z", "2026-03-17T10:00:00Z"}, "2026-03-19T12:00:00Z", 0},
        {{"2026-03-16T10:00:00Z", "2026-03-18T10:00:00Z"}, "2026-03-18T12:00:00Z", 1},
        {{"2026-03-16T10:00:00Z", "2026-03-17T10:00:00Z", "2026-03-18T10:00:00Z"},
         "2026-03-18T23:59:59Z",
         3},
    };
    for (const Case& c : cases) {
        std::vector<UsageEntry> usage;
        for (const char* day : c.days)
            usage.push_back(entry(day));
        EXPECT_EQ(week(usage, at(c.now)).streak, c.streak) << c.now;
    }
}

// The entries are out of order and the 3rd appears twice, so the run must come from distinct,
// sorted days. The 1st to the 3rd make 3, and the 5th stands alone. On the 7th the last entry is
// two days old, which leaves no current streak.
TEST(InsightStats, TheLongestRunOfDays)
{
    std::vector<UsageEntry> usage;
    for (const char* day : {"2026-03-05T10:00:00Z", "2026-03-01T10:00:00Z", "2026-03-02T10:00:00Z",
                            "2026-03-03T10:00:00Z", "2026-03-03T11:00:00Z"})
        usage.push_back(entry(day));
    const InsightStats stats = week(usage, at("2026-03-07T12:00:00Z"));
    EXPECT_EQ(stats.longest, 3);
    EXPECT_EQ(stats.streak, 0);
}

// Local midnights lie at 23:00 UTC on the 28th and 22:00 UTC on the 29th, only 23 hours apart.
// Counting days in steps of 24 hours would break the run here, so neighbours have to be found
// through the calendar.
TEST(InsightStats, ADaylightSavingChangeIsStillOneDay)
{
    // Clocks go forward in Berlin on 29 March 2026: that day has 23 hours.
    const Calendar berlin("Europe/Berlin", 2);
    std::vector<UsageEntry> usage;
    for (const char* day : {"2026-03-28T09:00:00Z", "2026-03-29T09:00:00Z", "2026-03-30T09:00:00Z"})
        usage.push_back(entry(day));
    const InsightStats stats = week(usage, at("2026-03-30T20:00:00Z"), berlin);
    EXPECT_EQ(stats.longest, 3);
    EXPECT_EQ(stats.streak, 3);
    EXPECT_EQ(stats.perDay.rbegin()->first, at("2026-03-29T22:00:00Z"));
}

// Pasted entries are grouped by application name, not by bundle ID: second has no ID and still
// joins first under Notes. noName counts as pasted without appearing in apps, which makes 4
// pasted. An entry whose pasted field is unset counts as neither pasted nor copied.
TEST(InsightStats, PastedRecordingsPerApplication)
{
    UsageEntry first = entry("2026-03-18T08:00:00Z");
    first.pasted = true;
    first.app = "Notes";
    first.bundleID = "org.gnome.Notes";
    UsageEntry second = first;
    second.bundleID.reset();
    UsageEntry editor = first;
    editor.app = "Editor";
    editor.bundleID = "org.gnome.TextEditor";
    UsageEntry noName = first;
    noName.app.reset();
    UsageEntry copied = first;
    copied.pasted = false;
    copied.app = "Mail";
    UsageEntry unknown = first;
    unknown.pasted.reset();

    InsightStats stats = week({first, second, editor, noName, copied, unknown});
    EXPECT_EQ(stats.apps, (std::vector<AppUsage>{{"Notes", "org.gnome.Notes", 2},
                                                 {"Editor", "org.gnome.TextEditor", 1}}));
    EXPECT_EQ(stats.pasted, 4);
    EXPECT_EQ(stats.copied, 1);

    // Entries of one name with different bundle IDs stay one group, which shows the ID seen last
    // in the log. Both groups have 3 here, and Editor comes first although Notes opens the log.
    UsageEntry moved = first;
    moved.bundleID = "org.example.Notes";
    stats = week({first, second, moved, editor, editor, editor});
    EXPECT_EQ(stats.apps, (std::vector<AppUsage>{{"Editor", "org.gnome.TextEditor", 3},
                                                 {"Notes", "org.example.Notes", 3}}));
}

// The 9 fixes of fixesOnly are left out because that entry has no fillers. It is also the oldest
// entry, yet cleanupSince is the date of early, the oldest entry that counts, whatever the order
// of the log.
TEST(InsightStats, CleanUpFiguresCountOnlyEntriesWithFillers)
{
    UsageEntry early = entry("2026-03-17T08:00:00Z");
    early.fillers = 2;
    UsageEntry later = entry("2026-03-18T08:00:00Z");
    later.fillers = 1;
    later.fixes = 4;
    UsageEntry fixesOnly = entry("2026-03-16T08:00:00Z");
    fixesOnly.fixes = 9;
    const InsightStats stats = week({later, fixesOnly, early});
    EXPECT_EQ(stats.cleaned, 2);
    EXPECT_EQ(stats.fillers, 3);
    EXPECT_EQ(stats.fixes, 4);
    EXPECT_EQ(stats.cleanupSince, at("2026-03-17T08:00:00Z"));
}

// kMost / 2 + 1 is 2^62, so two of them make 2^63, one more than the type can hold. Two durations
// of 1e308 would add up to infinity, and infinity minus infinity would make the saved time NaN;
// isfinite() rejects both.
TEST(InsightStats, HugeCountsAndDurationsFromTheLogSaturateInsteadOfOverflowing)
{
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    UsageEntry huge = entry("2026-03-18T08:00:00Z", kMost / 2 + 1, 1e308);
    huge.typingSeconds = 1e308;
    huge.shots = kMost;
    huge.points = kMost;
    huge.fillers = kMost;
    huge.fixes = kMost;
    for (const InsightRange range : {InsightRange::week, InsightRange::all}) {
        SCOPED_TRACE(rawValue(range).toStdString());
        const InsightStats stats = InsightStats::compute({huge, huge}, range, kNow, kUtc);
        EXPECT_EQ(stats.words, kMost);
        EXPECT_EQ(stats.talkWords, kMost);
        EXPECT_EQ(stats.allWords, kMost);
        EXPECT_EQ(stats.shots, kMost);
        EXPECT_EQ(stats.points, kMost);
        EXPECT_EQ(stats.fillers, kMost);
        EXPECT_EQ(stats.fixes, kMost);
        EXPECT_EQ(stats.perDay.at(at("2026-03-18T00:00:00Z")), kMost);
        EXPECT_TRUE(std::isfinite(stats.talkSeconds));
        EXPECT_TRUE(std::isfinite(stats.typingSeconds));
        EXPECT_TRUE(std::isfinite(stats.savedSeconds));
    }
}

// Words count in the totals without a duration, so 0 is enough here. The sum has to saturate
// separately in the grand total, the week and the single day, since each adds the same two
// entries.
TEST(UsageTotals, HugeCountsAndDurationsFromTheLogSaturateInsteadOfOverflowing)
{
    constexpr std::int64_t kMost = std::numeric_limits<std::int64_t>::max();
    UsageEntry huge = entry("2026-03-18T08:00:00Z", kMost / 2 + 1, 0);
    huge.typingSeconds = 1e308;
    huge.shots = kMost;
    huge.points = kMost;
    const UsageTotals totals = UsageTotals::compute({huge, huge}, kNow, kUtc);
    EXPECT_EQ(totals.words, kMost);
    EXPECT_EQ(totals.shots, kMost);
    EXPECT_EQ(totals.points, kMost);
    EXPECT_EQ(totals.weekWords, kMost);
    EXPECT_EQ(totals.days.back().words, kMost);
    EXPECT_TRUE(std::isfinite(totals.savedMinutes));
}

// Raw values are case-sensitive, so "All" is unknown. The stored setting falls back to the week
// both when nothing is stored and when the stored text is no known range.
TEST(InsightRange, RawValuesAndTheStoredSetting)
{
    EXPECT_EQ(insightRangeFromRaw("week"), InsightRange::week);
    EXPECT_EQ(insightRangeFromRaw("all"), InsightRange::all);
    EXPECT_FALSE(insightRangeFromRaw("All"));
    EXPECT_EQ(rawValue(InsightRange::all), "all");

    platform::ScopedSettings settings(std::make_shared<platform::MemoryDefaults>());
    EXPECT_EQ(storedInsightRange(), InsightRange::week);
    platform::settings()->setString("insightsRange", "all");
    EXPECT_EQ(storedInsightRange(), InsightRange::all);
    platform::settings()->setString("insightsRange", "month");
    EXPECT_EQ(storedInsightRange(), InsightRange::week);
}
