/*
 * Checks how durations, ratios, percentages, weekdays and dates read in English and German, and
 * which instants fill the calendar grid. Results depend on shared state: the interface language,
 * the scoped calendar and the virtual clock, which the fixture fixes to a Wednesday in Berlin.
 * Tests therefore choose a language before formatting text. Built formatters are cached per
 * language, so switching back and forth also exercises that cache.
 */
#include "history/InsightFormatters.h"

#include "core/Calendar.h"
#include "core/IsoDate.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "services/L.h"

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::history;

namespace {

WallTime at(const char* iso)
{
    return *parseIsoDate(QString::fromLatin1(iso));
}

class InsightFormatters : public ::testing::Test
{
protected:
    // Wednesday 18 March 2026 in Berlin, weeks from Monday.
    VirtualTime m_time{at("2026-03-18T12:00:00Z")};
    // The second argument is the first weekday, counted from Sunday as 1, so 2 means Monday.
    ScopedCalendar m_calendar{"Europe/Berlin", 2};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    LocalisationHooks m_localisation;

    void SetUp() override { m_localisation.preferredLanguages = QStringList{"en"}; }
    static void useLanguage(const char* code) { setUILanguage(QString::fromLatin1(code)); }
};

// Non-breaking spaces as ICU writes them, shown plainly.
QString plain(QString text)
{
    // Without this, the expected texts typed with ordinary spaces would never match.
    return text.replace(QChar(0x00A0), u' ').replace(QChar(0x202F), u' ');
}

} // namespace

// Rounding happens before the split into units, so 59.5 seconds becomes a full minute rather than
// "60 sec". Units that come to zero are dropped, except that zero itself reads "0 sec"; negative
// and NaN input read the same.
TEST_F(InsightFormatters, DurationsInEnglishAndGerman)
{
    struct Case
    {
        double seconds;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {45.4, "45 sec", "45 Sek."},
        {125, "2 min, 5 sec", "2 Min., 5 Sek."},
        {3725, "1 hr, 2 min", "1 Std., 2 Min."}, // seconds never show from one hour on
        {3599.6, "1 hr", "1 Std."},              // rounds up to the hour
        {3630, "1 hr, 1 min", "1 Std., 1 Min."}, // 60.5 minutes become 61
        {59.5, "1 min", "1 Min."},
        {0, "0 sec", "0 Sek."},
        {-5, "0 sec", "0 Sek."},
        {std::nan(""), "0 sec", "0 Sek."},
        // A total beyond reason stops at about 31 million years, never cast out of range.
        {1e300, "277,777,777,777 hr, 47 min", "277.777.777.777 Std., 47 Min."},
        {INFINITY, "277,777,777,777 hr, 47 min", "277.777.777.777 Std., 47 Min."},
    };
    // Switching language inside the loop makes every case use both sets of formatters in turn.
    for (const Case& c : cases) {
        useLanguage("en");
        EXPECT_EQ(plain(formatDuration(c.seconds)), c.english) << c.seconds;
        useLanguage("de");
        EXPECT_EQ(plain(formatDuration(c.seconds)), c.german) << c.seconds;
    }
}

// Ratios show at most one decimal and drop a trailing zero, so 0.04 becomes "0". The value 2.25 is
// exact in binary, which makes it a true tie and a fair test of half-to-even rounding.
TEST_F(InsightFormatters, RatiosAndPercentagesInEnglishAndGerman)
{
    struct Case
    {
        bool percent;
        double value;
        const char* english;
        const char* german;
    };
    const Case cases[] = {
        {false, 3, "3", "3"},         {false, 2.46, "2.5", "2,5"},
        {false, 2.25, "2.2", "2,2"}, // half to even
        {false, 0.04, "0", "0"},      {false, 1234.56, "1,234.6", "1.234,6"},
        {true, 0.256, "26%", "26 %"}, {true, 1, "100%", "100 %"},
        {true, 0.004, "0%", "0 %"},   {true, 0.5, "50%", "50 %"},
    };
    for (const Case& c : cases) {
        const auto format = c.percent ? formatPercent : formatRatio;
        useLanguage("en");
        EXPECT_EQ(plain(format(c.value)), c.english) << c.value;
        useLanguage("de");
        EXPECT_EQ(plain(format(c.value)), c.german) << c.value;
    }
}

TEST_F(InsightFormatters, ALanguageChangeBuildsNewFormattersBesideTheOld)
{
    useLanguage("en");
    EXPECT_EQ(formatPercent(0.5), "50%");
    useLanguage("de");
    // Compared without plain() on purpose: German puts a non-breaking space before the sign, which
    // keeps the number and sign on one line.
    EXPECT_EQ(formatPercent(0.5), QString("50\u00A0%"));
    EXPECT_TRUE(formatterCacheHolds("en|percent"));
    EXPECT_TRUE(formatterCacheHolds("de|percent"));
}

// The index is an offset from the calendar's first weekday, not a fixed day number, so 0 is Monday
// in one calendar and Sunday in another.
TEST_F(InsightFormatters, WeekdayRowsStartOnTheCalendarsFirstWeekday)
{
    useLanguage("en");
    EXPECT_EQ(weekdayShort(0), "M");
    EXPECT_EQ(weekdayShort(6), "S");
    {
        ScopedCalendar sundayFirst("America/New_York", 1);
        EXPECT_EQ(weekdayShort(0), "S");
        EXPECT_EQ(weekdayShort(1), "M");
    }
    useLanguage("de");
    // Index 1 is Tuesday, Dienstag, again because the inner calendar has gone out of scope; with
    // weeks from Sunday it would be Montag.
    EXPECT_EQ(weekdayShort(1), "D");
}

TEST_F(InsightFormatters, DatesShowTheYearOnlyOutsideTheCurrentOne)
{
    useLanguage("en");
    EXPECT_EQ(formatMonthDay(at("2026-03-05T12:00:00Z")), "March 5");
    EXPECT_EQ(formatMonthDay(at("2025-12-31T12:00:00Z")), "December 31, 2025");
    // 23:30 UTC on New Year's Eve is already the new year in Berlin.
    EXPECT_EQ(formatMonthDay(at("2025-12-31T23:30:00Z")), "January 1");
    // The long form keeps the year even for the current one, unlike formatMonthDay.
    EXPECT_EQ(formatLongDate(at("2026-03-18T12:00:00Z")), "March 18, 2026");
    EXPECT_EQ(formatDate(at("2026-03-18T12:00:00Z"), "month", "MMM"), "Mar");
    useLanguage("de");
    EXPECT_EQ(formatMonthDay(at("2026-03-05T12:00:00Z")), "5. März");
    EXPECT_EQ(formatLongDate(at("2024-03-05T12:00:00Z")), "5. März 2024");
}

// Rows run from the oldest week to the current one. Each filled cell holds the instant of local
// midnight, which in Berlin is 23:00 UTC the day before in winter and 22:00 UTC in summer.
TEST_F(InsightFormatters, CalendarWeeksEndWithTheCurrentWeek)
{
    EXPECT_TRUE(calendarWeeks(0).empty());
    const auto one = calendarWeeks(1);
    ASSERT_EQ(one.size(), 1u);
    EXPECT_EQ(one[0][0], at("2026-03-15T23:00:00Z")); // Monday 16 March, Berlin midnight
    EXPECT_EQ(one[0][2], at("2026-03-17T23:00:00Z")); // today, Wednesday
    // Days after today stay empty, here Thursday to Sunday.
    for (int d = 3; d < 7; ++d)
        EXPECT_FALSE(one[0][d]) << d;

    // Across the change to summer time every cell still starts a local day.
    m_time.advance(14 * 24 * 3600.0); // Wednesday 1 April
    const auto three = calendarWeeks(3);
    ASSERT_EQ(three.size(), 3u);
    EXPECT_EQ(three[0][0], at("2026-03-15T23:00:00Z"));
    EXPECT_EQ(three[1][6], at("2026-03-28T23:00:00Z")); // Sunday 29 March, the short day
    // The Sunday before lasts only 23 hours, so adding 24 hours to its start would land on 01:00
    // local time instead of midnight.
    EXPECT_EQ(three[2][0], at("2026-03-29T22:00:00Z")); // Monday 30 March, summer time
    EXPECT_EQ(three[2][2], at("2026-03-31T22:00:00Z"));
    EXPECT_FALSE(three[2][3]);
}
