#include "core/Calendar.h"

#include <unicode/gregocal.h>
#include <unicode/timezone.h>

namespace quillon {

namespace {

UDate toUDate(WallTime time)
{
    using namespace std::chrono;
    return double(duration_cast<microseconds>(time.time_since_epoch()).count()) / 1000.0;
}

WallTime fromUDate(UDate date)
{
    using namespace std::chrono;
    return WallTime(duration_cast<WallTime::duration>(duration<double, std::milli>(date)));
}

icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

std::unique_ptr<icu::Calendar> makeIcuCalendar(const QString& timeZoneId, int firstWeekday)
{
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(
        icu::TimeZone::createTimeZone(toIcu(timeZoneId)), icu::Locale::getRoot(), status);
    if (U_FAILURE(status))
        calendar = std::make_unique<icu::GregorianCalendar>(status);
    calendar->setFirstDayOfWeek(static_cast<UCalendarDaysOfWeek>(firstWeekday));
    // A midnight that a daylight-saving change skips starts the day at the first valid moment.
    calendar->setSkippedWallTimeOption(UCAL_WALLTIME_NEXT_VALID);
    return calendar;
}

std::pair<QString, int> systemCalendarFacts()
{
    std::unique_ptr<icu::TimeZone> zone(icu::TimeZone::createDefault());
    icu::UnicodeString id;
    zone->getID(id);
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> regional(icu::Calendar::createInstance(status));
    const int firstWeekday = U_SUCCESS(status) ? int(regional->getFirstDayOfWeek(status)) : 1;
    return {QString(reinterpret_cast<const QChar*>(id.getBuffer()), id.length()),
            U_SUCCESS(status) ? firstWeekday : 1};
}

} // namespace

struct Calendar::Engine
{
    std::unique_ptr<icu::Calendar> calendar;
};

Calendar::Calendar(const QString& timeZoneId, int firstWeekday)
    : m_timeZoneId(timeZoneId)
    , m_firstWeekday(firstWeekday >= 1 && firstWeekday <= 7 ? firstWeekday : 1)
    , m_engine(new Engine{makeIcuCalendar(m_timeZoneId, m_firstWeekday)})
{
}

Calendar Calendar::current()
{
    if (const ScopedCalendar* fixed = ScopedOverride<ScopedCalendar>::active())
        return Calendar(fixed->m_timeZoneId, fixed->m_firstWeekday);
    const auto [zone, firstWeekday] = systemCalendarFacts();
    return Calendar(zone, firstWeekday);
}

Calendar::Calendar(const Calendar& other)
    : m_timeZoneId(other.m_timeZoneId)
    , m_firstWeekday(other.m_firstWeekday)
    , m_engine(new Engine{std::unique_ptr<icu::Calendar>(other.m_engine->calendar->clone())})
{
}

Calendar& Calendar::operator=(const Calendar& other)
{
    if (this != &other)
        *this = Calendar(other);
    return *this;
}

Calendar::Calendar(Calendar&&) noexcept = default;
Calendar& Calendar::operator=(Calendar&&) noexcept = default;
Calendar::~Calendar() = default;

WallTime Calendar::startOfDay(WallTime time) const
{
    UErrorCode status = U_ZERO_ERROR;
    m_engine->calendar->setTime(toUDate(time), status);
    m_engine->calendar->set(UCAL_HOUR_OF_DAY, 0);
    m_engine->calendar->set(UCAL_MINUTE, 0);
    m_engine->calendar->set(UCAL_SECOND, 0);
    m_engine->calendar->set(UCAL_MILLISECOND, 0);
    const UDate start = m_engine->calendar->getTime(status);
    return U_SUCCESS(status) ? fromUDate(start) : time;
}

std::optional<WallTime> Calendar::addingDays(WallTime time, int days) const
{
    UErrorCode status = U_ZERO_ERROR;
    m_engine->calendar->setTime(toUDate(time), status);
    m_engine->calendar->add(UCAL_DATE, days, status);
    const UDate result = m_engine->calendar->getTime(status);
    if (U_FAILURE(status))
        return std::nullopt;
    return fromUDate(result);
}

WallTime Calendar::startOfWeek(WallTime time) const
{
    const WallTime day = startOfDay(time);
    const int back = (weekday(day) - m_firstWeekday + 7) % 7;
    return startOfDay(addingDays(day, -back).value_or(day));
}

int Calendar::year(WallTime time) const
{
    UErrorCode status = U_ZERO_ERROR;
    m_engine->calendar->setTime(toUDate(time), status);
    return m_engine->calendar->get(UCAL_EXTENDED_YEAR, status);
}

int Calendar::dayOfMonth(WallTime time) const
{
    UErrorCode status = U_ZERO_ERROR;
    m_engine->calendar->setTime(toUDate(time), status);
    const int day = m_engine->calendar->get(UCAL_DATE, status);
    return U_SUCCESS(status) ? day : 0;
}

int Calendar::weekday(WallTime time) const
{
    UErrorCode status = U_ZERO_ERROR;
    m_engine->calendar->setTime(toUDate(time), status);
    const int day = m_engine->calendar->get(UCAL_DAY_OF_WEEK, status);
    return U_SUCCESS(status) ? day : 1;
}

ScopedCalendar::ScopedCalendar(const QString& timeZoneId, int firstWeekday)
    : m_timeZoneId(timeZoneId)
    , m_firstWeekday(firstWeekday)
{
}

} // namespace quillon
