#pragma once
// Calendar arithmetic as the user's calendar does it: start of day, day steps that stay one day
// across a daylight-saving change, the first weekday of the region and the week around a date.
// current() is the system's calendar unless a test has put a fixed one in place.

#include "core/Clock.h"
#include "core/ScopedOverride.h"

#include <QString>

#include <memory>
#include <optional>

namespace quillon {

class Calendar
{
public:
    // A Gregorian calendar in an IANA time zone ("Europe/Berlin"); firstWeekday 1 = Sunday,
    // 2 = Monday, ... 7 = Saturday.
    Calendar(const QString& timeZoneId, int firstWeekday);
    // The system's time zone and the first weekday of its region, or the ScopedCalendar's.
    static Calendar current();

    Calendar(const Calendar& other);
    Calendar& operator=(const Calendar& other);
    Calendar(Calendar&&) noexcept;
    Calendar& operator=(Calendar&&) noexcept;
    ~Calendar();

    WallTime startOfDay(WallTime time) const;
    // The same wall-clock time `days` calendar days later (earlier when negative); none when the
    // calendar cannot form that date.
    std::optional<WallTime> addingDays(WallTime time, int days) const;
    // The start of the day on which the week containing `time` begins.
    WallTime startOfWeek(WallTime time) const;
    bool isSameDay(WallTime a, WallTime b) const { return startOfDay(a) == startOfDay(b); }
    int year(WallTime time) const;
    // 1 to 31; 0 when the calendar cannot tell.
    int dayOfMonth(WallTime time) const;
    // 1 = Sunday ... 7 = Saturday.
    int weekday(WallTime time) const;
    int firstWeekday() const { return m_firstWeekday; }
    QString timeZoneId() const { return m_timeZoneId; }

private:
    QString m_timeZoneId;
    int m_firstWeekday;
    // The ICU calendar is stateful: each Calendar value has its own, used from one thread.
    struct Engine;
    std::unique_ptr<Engine> m_engine;
};

// Test hook: Calendar::current() gives this calendar for the life of the object.
class ScopedCalendar
{
public:
    ScopedCalendar(const QString& timeZoneId, int firstWeekday);
    ScopedCalendar(const ScopedCalendar&) = delete;
    ScopedCalendar& operator=(const ScopedCalendar&) = delete;

private:
    friend class Calendar;
    const QString m_timeZoneId;
    const int m_firstWeekday;
    ScopedOverride<ScopedCalendar> m_inPlace{*this};
};

} // namespace quillon
