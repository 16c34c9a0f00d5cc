// The home page's rules and texts: recording lengths, counts, day headings, the greeting of the
// hour, the search of the history and its days, the start checklist that stays done, the welcome
// banner's end, and the health card's rows and dismissal key.

#include "ui/main/HomeRules.h"
#include "core/Calendar.h"
#include "core/VirtualTime.h"
#include "history/InsightFormatters.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimInputEvents.h"
#include "services/L.h"
#include "tests/input/KeysFixture.h"
#include "ui/main/HealthIssues.h"
#include "ui/main/HomeFormat.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace quillon;
using namespace quillon::ui;
using namespace std::chrono_literals;

namespace {

// Builds the instant from UTC calendar fields, to the whole second. The zone is named explicitly,
// so the tests give the same instants whatever zone the machine runs in; the tests that need
// Berlin time shift by the offset themselves.
WallTime utc(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    const QDateTime time(QDate(year, month, day), QTime(hour, minute, second), QTimeZone::utc());
    return WallTime(std::chrono::seconds(time.toSecsSinceEpoch()));
}

// The welcome rule takes its start as a plain count of seconds since the epoch, not as a WallTime,
// so the test below converts through here.
double seconds(WallTime time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

TEST(HomeFormat, RecordingLengthsAreClockTextsAndOddValuesShowAsNothing)
{
    // Rounding to whole seconds has to come before the split into minutes and hours. 59.5 becomes
    // 60 and so "1:00"; splitting first would leave 60 in the seconds place. In the same way
    // 3599.4 stays at 59:59 while 3599.5 becomes 3600 and gains the hour field. 1e300 is finite,
    // so a check for NaN and infinity alone doesn't catch it, yet it fits no integer type.
    const struct
    {
        double seconds;
        const char* text;
    } cases[] = {
        {75, "1:15"},
        {5, "0:05"},
        {0.5, "0:01"},
        {59.5, "1:00"},
        {3599.4, "59:59"},
        {3599.5, "1:00:00"},
        {3725, "1:02:05"},
        {36000, "10:00:00"},
        {std::numeric_limits<double>::quiet_NaN(), "0:00"},
        {std::numeric_limits<double>::infinity(), "0:00"},
        {1e300, "0:00"},
        {-3, "0:00"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.seconds);
        EXPECT_EQ(formatRecordingLength(c.seconds), QString(c.text));
    }
}

TEST(HomeFormat, CountsCarryTheLanguagesGrouping)
{
    // The sign stays outside the grouping: -1234567 is grouped from the right as 1,234,567 with
    // the minus in front.
    EXPECT_EQ(history::formatCount(0), QString("0"));
    EXPECT_EQ(history::formatCount(999), QString("999"));
    EXPECT_EQ(history::formatCount(1234), QString("1,234"));
    EXPECT_EQ(history::formatCount(-1234567), QString("-1,234,567"));
}

TEST(HomeFormat, TheRetentionNoteShowsWholeDaysAndSevenForNonsense)
{
    auto store = std::make_shared<platform::MemoryDefaults>();
    // retentionDays() takes no argument and finds its value through the settings in force, so the
    // memory store has to be installed before the first call.
    platform::ScopedSettings settings(store);
    // A fraction is cut, not rounded: 2.9 gives 2. The text "30" is not read as a number and falls
    // back to 7, just like a missing value, NaN or infinity.
    const struct
    {
        QVariant stored;
        int days;
    } cases[] = {{QVariant(), 7},
                 {14, 14},
                 {2.9, 2},
                 {"30", 7},
                 {std::numeric_limits<double>::quiet_NaN(), 7},
                 {std::numeric_limits<double>::infinity(), 7}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored.toString().toStdString());
        store->setObject("keepDays", c.stored);
        EXPECT_EQ(retentionDays(), c.days);
    }
}

class HomeDays : public ::testing::Test
{
protected:
    // Day borders, headings and greetings depend on the local calendar, so the zone is pinned for
    // the life of each test.
    ScopedCalendar m_calendar{"Europe/Berlin", 2};
    // dayTitle() is given only the date to describe; what counts as today comes from this fixed
    // clock.
    VirtualTime m_time{utc(2026, 3, 18, 11)}; // 12:00 in Berlin, a Wednesday
};

TEST_F(HomeDays, TheGreetingFollowsTheHourOfTheDay)
{
    // Each pair of rows sits on the two sides of a border: 5, 12, 18 and 23 o'clock, with the full
    // hour already belonging to the new greeting. Night runs across midnight, from 23:00 to 4:59,
    // so it can't be tested as one simple range of hours.
    const struct
    {
        int hour; // Berlin, UTC + 1 in January
        int minute;
        const char* key;
    } cases[] = {
        {4, 59, "main.home.greet.night"},      {5, 0, "main.home.greet.morning"},
        {11, 59, "main.home.greet.morning"},   {12, 0, "main.home.greet.afternoon"},
        {17, 59, "main.home.greet.afternoon"}, {18, 0, "main.home.greet.evening"},
        {22, 59, "main.home.greet.evening"},   {23, 0, "main.home.greet.night"},
        {0, 30, "main.home.greet.night"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.hour) + ":" + std::to_string(c.minute));
        // The table holds Berlin clock times, so one hour is taken off to get the instant. The row
        // 0:30 becomes 23:30 UTC on 9 January, which is another date in UTC than in Berlin.
        const WallTime local = utc(2026, 1, 10, c.hour, c.minute) - 1h;
        EXPECT_EQ(greetingKey(local), QString(c.key));
    }
}

TEST_F(HomeDays, DayHeadingsSayTodayYesterdayOrTheDateWithTheYearOnlyOutsideThisOne)
{
    EXPECT_EQ(dayTitle(utc(2026, 3, 17, 23, 30)), L("main.today")) << "00:30 in Berlin";
    // 22:30 UTC is 23:30 in Berlin on the 17th, only twelve and a half hours before the fixed
    // noon. The calendar day decides, not the time elapsed.
    EXPECT_EQ(dayTitle(utc(2026, 3, 17, 22, 30)), L("main.yesterday"))
        << "late yesterday evening, under 24 hours ago";
    const QString thisYear = dayTitle(utc(2026, 3, 14, 10));
    EXPECT_TRUE(thisYear.contains("March") && thisYear.contains("Saturday"))
        << thisYear.toStdString();
    EXPECT_FALSE(thisYear.contains("2026"));
    // This date is less than three months back but lies in another calendar year, which is what
    // brings the year into the heading.
    const QString lastYear = dayTitle(utc(2025, 12, 20, 10));
    EXPECT_TRUE(lastYear.contains("2025") && lastYear.contains("December"))
        << lastYear.toStdString();
}

// Builds a history entry for the tests. An empty raw text is replaced by the speech, so an entry
// whose raw text matters, such as "d" or "e" below, must pass it.
HistoryItem item(const QString& id, WallTime date, const QString& speech, QStringList shots = {},
                 std::optional<QString> app = std::nullopt, const QString& raw = {})
{
    HistoryItem made;
    made.id = id;
    made.date = date;
    made.speech = speech;
    made.raw = raw.isEmpty() ? speech : raw;
    made.shots = std::move(shots);
    made.app = std::move(app);
    return made;
}

TEST_F(HomeDays, TheSearchFindsTextRawTextAndApplicationInAnyCase)
{
    // Entry "d" has neither speech nor a shot, only raw text and an application. It is never
    // listed, not even for "slack", which matches both of those. Entry "c" has no speech either,
    // but its shot is enough to keep it.
    const std::vector<HistoryItem> items{
        item("a", utc(2026, 3, 18, 9), "Notes for Slack later", {}, "Firefox"),
        item("b", utc(2026, 3, 18, 8), "Lunch plans", {}, "Slack"),
        item("c", utc(2026, 3, 17, 9), "", {"shot-1.png"}, "Terminal"),
        item("d", utc(2026, 3, 17, 8), "", {}, "Slack", "slack raw words"),
        item("e", utc(2026, 3, 16, 9), "Écrire à Zoë", {}, std::nullopt, "ecrire a zoe"),
    };
    // Spaces and tabs around the query are dropped, but a line break is not, so "\nlunch" finds
    // nothing. Case is ignored beyond ASCII too: "ZOË" finds "Zoë". Plain "zoe" matches through
    // the raw text of "e", so this row does not show that accents are ignored. "2026" finds
    // nothing because dates are not searched.
    const struct
    {
        const char* query;
        std::vector<QString> ids;
    } cases[] = {
        {"", {"a", "b", "c", "e"}},
        {"   ", {"a", "b", "c", "e"}},
        {"  sLaCk\t", {"a", "b"}},
        {"terminal", {"c"}},
        {"ZOË", {"e"}},
        {"zoe", {"e"}},
        {"zoë ", {"e"}},
        {"2026", {}},
        {"\nlunch", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<QString> ids;
        for (const HistoryItem& shown : filteredItems(items, QString::fromUtf8(c.query)))
            ids.push_back(shown.id);
        EXPECT_EQ(ids, c.ids);
    }
}

TEST_F(HomeDays, ItemsFallIntoTheirLocalDaysKeepingTheHistorysOrder)
{
    // The entries run from newest to oldest, and both the groups and the entries inside them are
    // expected in that same order.
    const std::vector<HistoryItem> items{
        item("late", utc(2026, 3, 17, 23, 30), "x"), // 00:30 on the 18th in Berlin
        item("evening", utc(2026, 3, 17, 20), "x"),
        item("morning", utc(2026, 3, 17, 6), "x"),
        item("older", utc(2026, 3, 12, 6), "x"),
    };
    const std::vector<DayGroup> groups = groupByDay(items);
    // A fatal check, because the loop below uses the group's index to read the three expected
    // lists.
    ASSERT_EQ(groups.size(), 3u);
    const std::vector<std::vector<QString>> expected{{"late"}, {"evening", "morning"}, {"older"}};
    for (std::size_t g = 0; g < groups.size(); ++g) {
        std::vector<QString> ids;
        for (const HistoryItem& grouped : groups[g].items)
            ids.push_back(grouped.id);
        EXPECT_EQ(ids, expected[g]) << g;
    }
    // A group's day is the instant of local midnight: the 18th begins in Berlin at 23:00 UTC on
    // the 17th.
    EXPECT_EQ(groups[0].day, utc(2026, 3, 17, 23));
}

// Berlin's clocks go forward on 29 March 2026 (a day of 23 hours) and back on 25 October (25).
TEST_F(HomeDays, ADayThatLosesOrGainsAnHourKeepsItsOwnItems)
{
    // Adding 24 hours to midnight would misplace entries on both days. 25 October starts at 22:00
    // UTC on the 24th and ends at 23:00 UTC on the 25th, so "oct25late" at 22:30 is still inside,
    // though more than 24 hours after the start. 29 March starts at 23:00 UTC on the 28th and ends
    // at 22:00 UTC on the 29th, so "mar30" at 22:30 is already outside, though less than 24 hours
    // after the start.
    const std::vector<HistoryItem> items{
        item("oct26", utc(2026, 10, 25, 23, 30), "x"), // 00:30 on the 26th
        item("oct25late", utc(2026, 10, 25, 22, 30), "x"),
        item("oct25early", utc(2026, 10, 24, 22, 30), "x"),
        item("oct24", utc(2026, 10, 24, 21, 30), "x"),
        item("mar30", utc(2026, 3, 29, 22, 30), "x"), // 00:30 on the 30th
        item("mar29late", utc(2026, 3, 29, 21, 30), "x"),
        item("mar29early", utc(2026, 3, 28, 23, 30), "x"),
        item("mar28", utc(2026, 3, 28, 22, 30), "x"),
    };
    std::vector<std::vector<QString>> ids;
    for (const DayGroup& group : groupByDay(items)) {
        ids.emplace_back();
        for (const HistoryItem& grouped : group.items)
            ids.back().push_back(grouped.id);
    }
    const std::vector<std::vector<QString>> expected{
        {"oct26"}, {"oct25late", "oct25early"}, {"oct24"},
        {"mar30"}, {"mar29late", "mar29early"}, {"mar28"}};
    EXPECT_EQ(ids, expected);
}

class StartChecklist : public ::testing::Test
{
protected:
    // Keeps the order of the steps as shown, which differs from the order in the store: shown as
    // talk, point, paste, word, but stored sorted by id.
    std::vector<QString> done(const std::vector<StartStep>& steps)
    {
        std::vector<QString> ids;
        for (const StartStep& step : steps)
            if (step.done)
                ids.push_back(step.id);
        return ids;
    }
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    // Must stay below m_store: members are initialised in the order of declaration, and this one
    // takes the store.
    platform::ScopedSettings m_settings{m_store};
};

TEST_F(StartChecklist, AStepOnceDoneStaysDoneAndIsStoredOnlyWhenNew)
{
    // Talk comes from the first argument, point from the totals and word from the third argument;
    // paste has no ground yet and stays open.
    history::UsageTotals totals;
    totals.points = 2;
    auto steps = startSteps(true, totals, false, StepMemory::persistent, {});
    ASSERT_EQ(steps.size(), 4u);
    EXPECT_EQ(steps[0].id, QString("talk"));
    EXPECT_EQ(done(steps), (std::vector<QString>{"talk", "point"}));
    EXPECT_EQ(m_store->stringArray(kStartDoneKey), (QStringList{"point", "talk"}));

    // The history was deleted: what was done stays done.
    steps = startSteps(false, {}, true, StepMemory::persistent, {});
    // Only word has a ground in this call. Talk and point come from the stored list, which is
    // merged with the new result instead of being replaced by it.
    EXPECT_EQ(done(steps), (std::vector<QString>{"talk", "point", "word"}));
    EXPECT_EQ(m_store->stringArray(kStartDoneKey), (QStringList{"point", "talk", "word"}));

    // No paste was ever counted here; the setting alone completes the step, and the result is then
    // stored like the others.
    m_store->setBool("autoPasteIntoInput", false);
    steps = startSteps(false, {}, false, StepMemory::persistent, {});
    EXPECT_EQ(done(steps), (std::vector<QString>{"talk", "point", "paste", "word"}))
        << "auto-paste off marks the paste step done";
    EXPECT_EQ(m_store->stringArray(kStartDoneKey), (QStringList{"paste", "point", "talk", "word"}));
}

TEST_F(StartChecklist, ThePreviewOfANewUserNeitherReadsNorWrites)
{
    // The stored ids and the totals are chosen not to overlap. Reading the store would add talk
    // and word to the result, and writing to it would add paste to the list.
    m_store->setStringArray(kStartDoneKey, {"talk", "word"});
    history::UsageTotals totals;
    totals.pastedCount = 1;
    const auto steps = startSteps(false, totals, false, StepMemory::transient, {});
    EXPECT_EQ(done(steps), (std::vector<QString>{"paste"}));
    EXPECT_EQ(m_store->stringArray(kStartDoneKey), (QStringList{"talk", "word"}));
}

TEST_F(StartChecklist, OnlyThePointAndWordStepsLeadSomewhere)
{
    int pointer = 0;
    int dictionary = 0;
    // The first function belongs to the point step and the second to the word step. The other two
    // steps carry an empty action, so a caller has to test it before calling.
    const auto steps = startSteps(false, {}, false, StepMemory::transient,
                                  {[&] { ++pointer; }, [&] { ++dictionary; }});
    EXPECT_FALSE(steps[0].action);
    EXPECT_FALSE(steps[2].action);
    steps[1].action();
    steps[3].action();
    EXPECT_EQ(pointer, 1);
    EXPECT_EQ(dictionary, 1);
}

TEST(WelcomeBanner, EndsAfterThreeDictationsWithWordsOrThreeDays)
{
    const WallTime now = utc(2026, 3, 18, 12);
    // One second short of the full time at `now`, so the case that moves the clock on by a second
    // lands exactly on the limit, which already counts as the end.
    const double start = seconds(now) - kWelcomeSeconds + 1;
    auto entry = [](WallTime date, std::int64_t words) {
        history::UsageEntry made;
        made.date = date;
        made.words = words;
        return made;
    };
    const WallTime after = now - 1h;
    const WallTime before = now - 80h;
    // In the case with four entries, one has no words and one lies 80 hours back, before a start
    // of two hours ago; two remain, one short of the three needed. Without a start both the date
    // filter and the time limit fall away: old dictations count, and a single one keeps the banner
    // even 9999 hours later.
    const struct
    {
        const char* name;
        std::vector<history::UsageEntry> usage;
        std::optional<double> start;
        WallTime now;
        bool done;
    } cases[] = {
        {"two since the start, a second short of three days",
         {entry(after, 5), entry(after, 1)},
         start,
         now,
         false},
        {"exactly three days", {entry(after, 5)}, start, now + 1s, true},
        {"a third with words",
         {entry(after, 5), entry(after, 1), entry(after, 9)},
         start,
         now,
         true},
        {"without words and before the start do not count",
         {entry(after, 5), entry(after, 0), entry(before, 9), entry(after, 2)},
         seconds(now) - 3600 * 2,
         now,
         false},
        {"no start: every dictation ever counts",
         {entry(before, 5), entry(before, 1), entry(before, 9)},
         std::nullopt,
         now,
         true},
        {"no start and fewer: never ends by time",
         {entry(before, 5)},
         std::nullopt,
         now + 9999h,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(homeWelcomeDone(c.usage, c.start, c.now), c.done);
    }
}

class HealthRows : public ::testing::Test
{
protected:
    tests::KeysFixture m_keys;
};

TEST_F(HealthRows, MissingPermissionsListInOrderWithTheirFixes)
{
    int fixed = 0;
    // The steps of 1, 10 and 100 let one sum tell which fixes ran and how often: with microphone
    // and ax missing it must be 101.
    const HealthFixes fixes{[&] { fixed += 1; }, [&] { fixed += 10; }, [&] { fixed += 100; }};
    const struct
    {
        bool mic, screen, ax;
        std::vector<QString> ids;
    } cases[] = {
        {true, true, true, {}},
        {false, true, false, {"mic", "ax"}},
        {false, false, false, {"mic", "screen", "ax"}},
    };
    for (const auto& c : cases) {
        input::HealthReport report;
        report.mic = c.mic;
        report.screen = c.screen;
        report.ax = c.ax;
        std::vector<QString> ids;
        // Reset for each report, since the same three fixes serve all the cases.
        fixed = 0;
        for (const HealthIssue& issue : healthIssues(report, fixes)) {
            ids.push_back(issue.id);
            // The id is also the end of the text's key, so renaming an id means renaming its text.
            EXPECT_EQ(issue.text, L("main.health." + issue.id));
            issue.action();
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(fixed, (c.mic ? 0 : 1) + (c.screen ? 0 : 10) + (c.ax ? 0 : 100));
    }
}

TEST_F(HealthRows, TheConflictKeyNamesEachConflictSoAChangedSetShowsAgain)
{
    // The shortcuts' texts are read from the fixture, so the expected keys don't depend on which
    // shortcuts are set there.
    const QString talk = m_keys.shortcuts.talk().displayText();
    const QString toggle = m_keys.shortcuts.toggle().displayText();
    const QString pasteLast = m_keys.shortcuts.pasteLast().displayText();
    // Each conflict adds its name, the shortcut's text and the holder, joined by colons, with
    // commas between conflicts. A new shortcut or a new holder therefore changes the key too, not
    // just a new number of conflicts. The message gives the count for two conflicts but the
    // shortcut itself for one. Where registering failed and no holder is known, "taken" stands in
    // its place; a known holder replaces it and does not add a second entry.
    const struct
    {
        const char* name;
        std::optional<QString> talkConflict, toggleConflict, pasteLastConflict;
        bool pasteLastTaken;
        QString key;
        QString message;
    } cases[] = {
        {"none", {}, {}, {}, false, "", ""},
        {"two",
         "GNOME Shell",
         "Files",
         {},
         false,
         "talk:" + talk + ":GNOME Shell,toggle:" + toggle + ":Files",
         L("main.health.keysConflict", {2})},
        {"one left after a change",
         {},
         "Files",
         {},
         false,
         "toggle:" + toggle + ":Files",
         L("main.health.keyConflict", {toggle})},
        {"paste-last could not be registered",
         {},
         {},
         {},
         true,
         "pasteLast:" + pasteLast + ":taken",
         L("main.health.keyConflict", {pasteLast})},
        {"paste-last's own conflict wins over taken",
         {},
         {},
         "Editor",
         true,
         "pasteLast:" + pasteLast + ":Editor",
         L("main.health.keyConflict", {pasteLast})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        input::HealthReport report;
        report.talkConflict = c.talkConflict;
        report.toggleConflict = c.toggleConflict;
        report.pasteLastConflict = c.pasteLastConflict;
        report.pasteLastTaken = c.pasteLastTaken;
        const auto conflicts = shortcutConflicts(report, m_keys.shortcuts);
        EXPECT_EQ(conflictKey(conflicts), c.key);
        // The message is asked for only when there is a conflict, so the empty message of the
        // first case is not compared.
        if (!conflicts.empty()) {
            EXPECT_EQ(conflictMessage(conflicts), c.message);
        }
        m_keys.shortcuts.setCapturing(true);
        EXPECT_TRUE(shortcutConflicts(report, m_keys.shortcuts).empty())
            << "no conflicts while a shortcut is recorded";
        // The fixture is shared by all the cases of the loop; left capturing, it would hide the
        // conflicts of the next one.
        m_keys.shortcuts.setCapturing(false);
    }
}

} // namespace
