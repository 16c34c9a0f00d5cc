/*
 * Checks day, week and year arithmetic in fixed time zones, feeding UTC moments in and comparing
 * the UTC moments that come out, so the machine's own zone has no say in those results.
 */
#include "core/Calendar.h"

#include "core/IsoDate.h"

#include <gtest/gtest.h>

using namespace quillon;

namespace {

// The text must be a date that parses, because the result is dereferenced without a check.
WallTime at(const char* iso)
{
    return *parseIsoDate(QString::fromLatin1(iso));
}

} // namespace

TEST(Calendar, DaysStartAtLocalMidnightAndStepOverDaylightSavingChanges)
{
    const Calendar berlin("Europe/Berlin", 2);
    // Berlin is one hour ahead of UTC here: 23:30Z is already 00:30 on the 19th, while 22:59:59Z
    // below is the last second of the 18th.
    EXPECT_EQ(berlin.startOfDay(at("2026-03-18T23:30:00Z")), at("2026-03-18T23:00:00Z"));
    EXPECT_EQ(berlin.startOfDay(at("2026-03-18T22:59:59Z")), at("2026-03-17T23:00:00Z"));
    // 29 March has 23 hours in Berlin: a day step keeps the wall-clock time, not 24 hours.
    EXPECT_EQ(berlin.addingDays(at("2026-03-28T23:00:00Z"), 1), at("2026-03-29T22:00:00Z"));
    EXPECT_EQ(berlin.addingDays(at("2026-03-29T22:00:00Z"), -1), at("2026-03-28T23:00:00Z"));
    EXPECT_EQ(berlin.year(at("2025-12-31T23:30:00Z")), 2026);
}

TEST(Calendar, AMidnightThatIsSkippedStartsTheDayAtTheFirstValidMoment)
{
    // Santiago moved its clocks from 00:00 to 01:00 on 8 September 2024.
    const Calendar santiago("America/Santiago", 1);
    // Midnight would be 04:00Z at the old offset of four hours; at that moment local clocks
    // already show 01:00.
    EXPECT_EQ(santiago.startOfDay(at("2024-09-08T12:00:00Z")), at("2024-09-08T04:00:00Z"));
}

TEST(Calendar, TheWeekBeginsOnTheFirstWeekday)
{
    const WallTime wednesday = at("2026-03-18T12:00:00Z");
    EXPECT_EQ(Calendar("UTC", 2).startOfWeek(wednesday), at("2026-03-16T00:00:00Z"));
    EXPECT_EQ(Calendar("UTC", 1).startOfWeek(wednesday), at("2026-03-15T00:00:00Z"));
    EXPECT_EQ(Calendar("UTC", 4).startOfWeek(wednesday), at("2026-03-18T00:00:00Z"));
    // Weekdays count from Sunday as 1, so Wednesday stays 4 whatever the first weekday is.
    EXPECT_EQ(Calendar("UTC", 2).weekday(wednesday), 4);
}

TEST(Calendar, ATestCanFixTheCurrentCalendar)
{
    {
        ScopedCalendar fixed("Asia/Tokyo", 1);
        const Calendar current = Calendar::current();
        EXPECT_EQ(current.timeZoneId(), "Asia/Tokyo");
        EXPECT_EQ(current.firstWeekday(), 1);
        const Calendar copy = current;
        EXPECT_EQ(copy.startOfDay(at("2026-03-18T16:00:00Z")), at("2026-03-18T15:00:00Z"));
    }
    EXPECT_NE(Calendar::current().timeZoneId(), QString());
}
