/*
 * Decides what the home page lists and when its hints are finished, without touching a widget.
 * Most of the functions work from their arguments and the current calendar. The checklist also
 * reads the settings and, with persistent memory, writes finished steps back, so a call to it can
 * change what later calls return.
 */
#include "ui/main/HomeRules.h"

#include "core/Calendar.h"
#include "core/Text.h"
#include "input/FnKey.h"
#include "platform/Accessibility.h"
#include "platform/Defaults.h"
#include "services/L.h"

#include <QSet>

#include <algorithm>

namespace quillon::ui {

namespace {

constexpr int kChartDays = 7;

double secondsSince1970(WallTime time)
{
    return std::chrono::duration<double>(time.time_since_epoch()).count();
}

// The query must already be in root lower case, since only the item's texts are lowered here. The
// application name is optional and is skipped when absent.
bool matches(const HistoryItem& item, const QString& query)
{
    return text::rootLower(item.speech).contains(query) ||
           text::rootLower(item.raw).contains(query) ||
           (item.app && text::rootLower(*item.app).contains(query));
}

} // namespace

std::vector<HistoryItem> filteredItems(const std::vector<HistoryItem>& items, const QString& query)
{
    // "  Mail" becomes "mail"; a query of spaces alone becomes empty and filters nothing.
    const QString needle = text::rootLower(text::trimSpacesAndTabs(query));
    std::vector<HistoryItem> shown;
    for (const HistoryItem& item : items) {
        // Items with neither speech nor screenshots are left out even when their raw text would
        // match.
        if (item.speech.isEmpty() && item.shots.isEmpty())
            continue;
        if (needle.isEmpty() || matches(item, needle))
            shown.push_back(item);
    }
    return shown;
}

// Only the last group is compared, so items must come in date order for one group per day: Monday,
// Tuesday, Monday gives three groups.
std::vector<DayGroup> groupByDay(const std::vector<HistoryItem>& items)
{
    // Past any day's length, even one that gains an hour, and short of the day after.
    constexpr auto kIntoTheNextDay = std::chrono::hours(30);
    const Calendar calendar = Calendar::current();
    std::vector<DayGroup> groups;
    // The day of the last group runs up to nextDay: items inside it need no calendar of their own.
    WallTime nextDay;
    for (const HistoryItem& item : items) {
        // The test for no groups stands first, so nextDay is not looked at before it has been set.
        if (groups.empty() || item.date < groups.back().day || item.date >= nextDay) {
            const WallTime day = calendar.startOfDay(item.date);
            if (groups.empty() || groups.back().day != day)
                groups.push_back({day, {}});
            // From midnight, 30 hours reach 06:00 on the next day, 05:00 after a 25-hour day and
            // 07:00 after a 23-hour one; cutting back to the start of the day gives the exact
            // boundary each time.
            nextDay = calendar.startOfDay(day + kIntoTheNextDay);
        }
        groups.back().items.push_back(item);
    }
    return groups;
}

std::vector<StartStep> startSteps(bool talked, const history::UsageTotals& totals, bool hasTerms,
                                  StepMemory memory, const StepActions& actions)
{
    auto settings = platform::settings();
    const QString autoPasteKey = QStringLiteral("autoPasteIntoInput");
    // A missing or non-numeric setting counts as on. Switched off, pasting counts as a finished
    // step, as the list below shows.
    const bool autoPasteOn = platform::Defaults::isNumber(settings->object(autoPasteKey))
                                 ? settings->boolValue(autoPasteKey)
                                 : true;
    std::vector<StartStep> steps{
        {QStringLiteral("talk"), L(QStringLiteral("main.home.start.talk")), talked, {}},
        {QStringLiteral("point"), L(QStringLiteral("main.home.start.point")), totals.points > 0,
         actions.openPointer},
        {QStringLiteral("paste"),
         L(QStringLiteral("main.home.start.paste")),
         totals.pastedCount > 0 || !autoPasteOn,
         {}},
        {QStringLiteral("word"), L(QStringLiteral("main.home.start.word")), hasTerms,
         actions.openDictionary},
    };
    // Returned here, the steps show only the present facts, and the list of finished steps stays
    // untouched.
    if (memory == StepMemory::transient)
        return steps;
    const QStringList stored = settings->stringArray(kStartDoneKey).value_or(QStringList());
    QSet<QString> once(stored.begin(), stored.end());
    bool newlyDone = false;
    for (StartStep& step : steps) {
        if (step.done && !once.contains(step.id)) {
            once.insert(step.id);
            newlyDone = true;
        }
        // A step recorded earlier stays done after its cause is gone, as when the last term is
        // deleted.
        step.done = step.done || once.contains(step.id);
    }
    if (newlyDone) {
        QStringList sorted(once.begin(), once.end());
        // A set has no dependable order, so sorting makes equal sets store as equal lists.
        sorted.sort();
        settings->setStringArray(kStartDoneKey, sorted);
    }
    return steps;
}

bool namesTheTalkShortcut()
{
    return input::FnKey::hotkeyEnabled() && platform::accessibility().isProcessTrusted();
}

bool homeWelcomeDone(const std::vector<history::UsageEntry>& usage,
                     std::optional<double> startSeconds, WallTime now)
{
    // Without a start, entries of whatever age count; with one, an entry at that very second still
    // does.
    const auto counted = std::count_if(usage.begin(), usage.end(), [&](const auto& entry) {
        return entry.words >= 1 && (!startSeconds || secondsSince1970(entry.date) >= *startSeconds);
    });
    if (counted >= kWelcomeDictations)
        return true;
    // The time rule needs a start: from 1000 it holds at 260200. A clock set back before the start
    // gives a negative span and leaves it unmet.
    return startSeconds && secondsSince1970(now) - *startSeconds >= kWelcomeSeconds;
}

history::UsageTotals newUserTotals(WallTime now)
{
    const Calendar calendar = Calendar::current();
    history::UsageTotals totals;
    const WallTime today = calendar.startOfDay(now);
    // Runs from six days back to today, oldest first. A day the calendar cannot work out is left
    // out.
    for (int back = kChartDays - 1; back >= 0; --back) {
        if (const auto day = calendar.addingDays(today, -back))
            totals.days.push_back({calendar.startOfDay(*day), 0});
    }
    return totals;
}

} // namespace quillon::ui
