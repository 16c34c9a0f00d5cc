/*
 * Turns dates, lengths and settings into the short texts and translation keys of the home page.
 * Day and clock texts go through the calendar and the shared date formatter, while recording
 * lengths are put together by integer arithmetic. Doubles are checked for range before they become
 * int, and nothing is kept between calls.
 */
#include "ui/main/HomeFormat.h"

#include "core/Calendar.h"
#include "history/InsightFormatters.h"
#include "services/L.h"
#include "services/SessionRetention.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <limits>

namespace quillon::ui {

namespace {

constexpr int kSecondsPerHour = 3600;
constexpr int kSecondsPerMinute = 60;
constexpr int kDefaultRetentionDays = 7;

// The hour is read in the calendar's own time zone, which need not be the system's.
int hourOf(WallTime date)
{
    const auto zone = QTimeZone(Calendar::current().timeZoneId().toUtf8());
    const auto seconds =
        std::chrono::duration_cast<std::chrono::seconds>(date.time_since_epoch()).count();
    return QDateTime::fromSecsSinceEpoch(seconds, zone).time().hour();
}

} // namespace

QString dayTitle(WallTime date)
{
    const Calendar calendar = Calendar::current();
    const WallTime now = currentClock().wallTime();
    if (calendar.isSameDay(date, now))
        return L(QStringLiteral("main.today"));
    // The calendar may have no answer for the day before; the date then gets a written-out title.
    if (const auto yesterday = calendar.addingDays(now, -1);
        yesterday && calendar.isSameDay(date, *yesterday))
        return L(QStringLiteral("main.yesterday"));
    const QString dateTemplate = calendar.year(date) == calendar.year(now)
                                     ? QStringLiteral("MMMMdEEEE")
                                     : QStringLiteral("yMMMMd");
    return history::formatDate(date, QStringLiteral("day-") + dateTemplate, dateTemplate);
}

QString formatTimeOfDay(WallTime date)
{
    return history::formatDate(date, QStringLiteral("time"), QStringLiteral("jmm"));
}

QString formatRecordingLength(double seconds)
{
    // Longer than any recording could be; beyond it the value is not a length.
    constexpr double kLongest = double(std::numeric_limits<int>::max());
    // Rounding comes first, so 59.5 becomes 60 and shows as "1:00", not "0:60". NaN and infinity
    // pass through it and are caught by the next check, ahead of the cast to int.
    const double rounded = std::round(seconds);
    if (!std::isfinite(rounded) || rounded < 0 || rounded > kLongest)
        return QStringLiteral("0:00");
    const int total = int(rounded);
    const int hours = total / kSecondsPerHour;
    // 3725 seconds give 1 hour, 125 / 60 = 2 minutes and 5 seconds: "1:02:05".
    const int minutes = total % kSecondsPerHour / kSecondsPerMinute;
    const int rest = total % kSecondsPerMinute;
    if (hours == 0)
        return QString::asprintf("%d:%02d", minutes, rest);
    return QString::asprintf("%d:%02d:%02d", hours, minutes, rest);
}

int retentionDays()
{
    const double days = keepDaysSetting();
    // An int could not hold a larger value. Negative settings within the range are passed on, cut
    // toward zero.
    if (!std::isfinite(days) || std::abs(days) > double(std::numeric_limits<int>::max()))
        return kDefaultRetentionDays;
    return int(std::trunc(days));
}

QString greetingKey(WallTime date)
{
    const int hour = hourOf(date);
    if (hour >= 5 && hour <= 11)
        return QStringLiteral("main.home.greet.morning");
    if (hour >= 12 && hour <= 17)
        return QStringLiteral("main.home.greet.afternoon");
    if (hour >= 18 && hour <= 22)
        return QStringLiteral("main.home.greet.evening");
    // What is left is hour 23 and hours 0 to 4.
    return QStringLiteral("main.home.greet.night");
}

QStringList titlePieces(const QString& templateText)
{
    return templateText.split(QStringLiteral("%@"));
}

} // namespace quillon::ui
