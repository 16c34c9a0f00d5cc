#pragma once
// Numbers and dates of the insights as text in the interface language (not the system region),
// and the weeks of an activity grid. Days come from the system's calendar: its first weekday,
// week boundaries and start of day. None of these fails.
//
// The formatters share one process-wide cache, keyed "<language>|<name>" ("de|duration"):
// each is built on first use and kept, and a language change builds new ones beside the old.
// The cache holds its own lock, so no formatter is ever used by two threads at once.

#include "core/Clock.h"

#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillon::history {

// A whole count with the interface language's grouping: "1,234" in English.
QString formatCount(std::int64_t count);
// Short units, at most two: "45 sec", "2 min, 5 sec", "1 hr, 2 min". From one hour on the value
// is rounded to whole minutes, below it to whole seconds; negative values give 0.
QString formatDuration(double seconds);
// At most one decimal (half to even): "2", "2.5".
QString formatRatio(double value);
// A fraction as a whole percentage: 0.256 gives "26%".
QString formatPercent(double fraction);
// The one-letter weekday of grid row `index` (0 = the calendar's first weekday).
QString weekdayShort(int index);
// Month name and day, with the year only outside the current year.
QString formatMonthDay(WallTime date);
// Day, month name and year.
QString formatLongDate(WallTime date);
// The date in the localized form of a date template ("MMM"), cached under `key`.
QString formatDate(WallTime date, const QString& key, const QString& dateTemplate);

using CalendarWeek = std::array<std::optional<WallTime>, 7>;
// `weeks` rows of seven days, oldest first; the last row is the current week, where days after
// today have no date.
std::vector<CalendarWeek> calendarWeeks(int weeks);

// Whether the formatter cache holds an entry under the key ("de|percent").
bool formatterCacheHolds(const QString& key);

} // namespace quillon::history
