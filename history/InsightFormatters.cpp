/*
 * Turns durations, counts, fractions and dates into text through ICU, and lays out the days of an
 * activity grid. A formatting function gives withFormatter a name, a way to build the ICU object
 * and a way to use it; the object is found or built in a shared map under one lock. When ICU
 * cannot build or format, the number functions fall back to plain Qt text and the duration,
 * weekday and date functions give an empty string. The time zone and first weekday are read on
 * every call, so a cached formatter does not pin them.
 */
#include "history/InsightFormatters.h"

#include "core/Calendar.h"
#include "services/L.h"

#include <unicode/dtfmtsym.h>
#include <unicode/dtptngen.h>
#include <unicode/measfmt.h>
#include <unicode/measunit.h>
#include <unicode/numberformatter.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>

#include <cmath>
#include <map>
#include <memory>
#include <mutex>
#include <variant>

namespace quillon::history {

namespace {

using NumberFormatter = icu::number::LocalizedNumberFormatter;
using Formatter =
    std::variant<std::unique_ptr<NumberFormatter>, std::unique_ptr<icu::MeasureFormat>,
                 std::unique_ptr<icu::SimpleDateFormat>, std::unique_ptr<icu::DateFormatSymbols>>;

// Guards both the map and the use of the formatters in it. It is not recursive, so code that runs
// under it must not call another function here that takes it.
std::mutex g_cacheLock;
// Callers hold g_cacheLock for as long as they use the map or a reference into it.
std::map<QString, Formatter>& cache()
{
    static std::map<QString, Formatter> entries;
    return entries;
}

// QString and ICU both hold UTF-16, so the units are copied as they are, without conversion.
icu::UnicodeString toIcu(const QString& text)
{
    return icu::UnicodeString(reinterpret_cast<const UChar*>(text.utf16()),
                              static_cast<int32_t>(text.size()));
}

QString fromIcu(const icu::UnicodeString& text)
{
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

// A language code that ICU cannot parse as a language tag gives English instead of an error.
icu::Locale localeOf(const QString& code)
{
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(code.toStdString(), status);
    return U_SUCCESS(status) ? locale : icu::Locale::getEnglish();
}

// ICU dates are milliseconds since the epoch held in a double; anything finer is cut off.
UDate toUDate(WallTime time)
{
    using namespace std::chrono;
    return double(duration_cast<milliseconds>(time.time_since_epoch()).count());
}

// Runs `use` on the cached formatter of type F under the name, building it with `build` (from
// the interface language's locale) when the entry is missing or of another kind. The lock is
// held throughout, since ICU date formatters are not safe to share between threads.
template<typename F, typename Build, typename Use>
auto withFormatter(const QString& name, Build build, Use use)
{
    const QString language = currentUILanguage();
    std::lock_guard guard(g_cacheLock);
    // Indexing inserts a missing entry, which then holds a null number formatter, the variant's
    // first alternative. That is why the test below checks both the kind and the pointer.
    Formatter& entry = cache()[language + u'|' + name];
    auto* held = std::get_if<std::unique_ptr<F>>(&entry);
    if (!held || !*held) {
        entry = std::unique_ptr<F>(build(localeOf(language)));
        // The assignment may have switched the variant to another alternative, so the earlier
        // pointer cannot be used any more. If the build gave null, the null entry stays and the
        // next call tries to build again.
        held = std::get_if<std::unique_ptr<F>>(&entry);
    }
    // ICU could not build it for this locale: the caller's fallback applies.
    if (!*held)
        return decltype(use(**held)){};
    // Runs with the lock still held: `use` must not format anything else through this cache, and
    // it should return a value, not a reference into the formatter.
    return use(**held);
}

NumberFormatter* buildNumberFormatter(const icu::Locale& locale, bool percent)
{
    auto formatter = icu::number::NumberFormatter::withLocale(locale);
    if (percent)
        return new NumberFormatter(formatter.unit(icu::NoUnit::percent())
                                       .scale(icu::number::Scale::powerOfTen(2))
                                       .precision(icu::number::Precision::maxFraction(0))
                                       .roundingMode(UNUM_ROUND_HALFEVEN));
    return new NumberFormatter(formatter.precision(icu::number::Precision::minMaxFraction(0, 1))
                                   .roundingMode(UNUM_ROUND_HALFEVEN));
}

// The cache knows the formatter by name alone, so one name must always come with the same
// `percent`. None tells the caller to use its own plain text.
std::optional<QString> formatNumber(const QString& name, bool percent, double value)
{
    return withFormatter<NumberFormatter>(
        name,
        [percent](const icu::Locale& locale) { return buildNumberFormatter(locale, percent); },
        [value](const NumberFormatter& formatter) -> std::optional<QString> {
            UErrorCode status = U_ZERO_ERROR;
            const icu::UnicodeString text = formatter.formatDouble(value, status).toString(status);
            if (U_FAILURE(status) || text.isEmpty())
                return std::nullopt;
            return fromIcu(text);
        });
}

// The template names only the wanted fields; the generator puts them in the locale's order, so
// "MMMMd" becomes "MMMM d" in English and "d. MMMM" in German. Without a generator the template
// itself serves as the pattern. The caller owns the result, which is null on failure.
icu::SimpleDateFormat* buildDateFormat(const icu::Locale& locale, const QString& dateTemplate)
{
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateTimePatternGenerator> generator(
        icu::DateTimePatternGenerator::createInstance(locale, status));
    const icu::UnicodeString pattern = U_SUCCESS(status)
                                           ? generator->getBestPattern(toIcu(dateTemplate), status)
                                           : toIcu(dateTemplate);
    // ICU calls do nothing once the status holds a failure, so it is cleared to let the format be
    // built even when the generator failed.
    status = U_ZERO_ERROR;
    auto format = std::make_unique<icu::SimpleDateFormat>(pattern, locale, status);
    return U_SUCCESS(status) ? format.release() : nullptr;
}

double halfAwayFromZero(double value)
{
    return std::round(value);
}

} // namespace

// An entry exists from the first use of its name, even if ICU could not build the formatter.
bool formatterCacheHolds(const QString& key)
{
    std::lock_guard guard(g_cacheLock);
    return cache().count(key) > 0;
}

QString formatDuration(double seconds)
{
    // Past about 31 million years a figure from the log is nonsense; it is shown as that much
    // rather than cast out of range.
    constexpr double kLongest = 1e15;
    const double bounded = std::min(seconds, kLongest);
    // Rounding comes before the split into parts so that it carries over: 59.5 becomes 60 and
    // shows as one minute, 3599.6 becomes a full hour. From an hour on the seconds part is 0: 3725
    // / 60 is 62.08, so 62 minutes, or 1 hr, 2 min.
    double rounded =
        bounded >= 3600 ? halfAwayFromZero(bounded / 60) * 60 : halfAwayFromZero(bounded);
    // Written as a negation so that NaN, for which every comparison is false, also ends up as 0
    // before the cast.
    if (!(rounded >= 0))
        rounded = 0;
    const auto total = static_cast<std::int64_t>(rounded);
    const std::int64_t parts[] = {total / 3600, total % 3600 / 60, total % 60};
    return withFormatter<icu::MeasureFormat>(
        QStringLiteral("duration"),
        [](const icu::Locale& locale) {
            UErrorCode status = U_ZERO_ERROR;
            auto format =
                std::make_unique<icu::MeasureFormat>(locale, UMEASFMT_WIDTH_SHORT, status);
            return U_SUCCESS(status) ? format.release() : nullptr;
        },
        [&parts](const icu::MeasureFormat& format) {
            UErrorCode status = U_ZERO_ERROR;
            const icu::MeasureUnit units[] = {icu::MeasureUnit::getHour(),
                                              icu::MeasureUnit::getMinute(),
                                              icu::MeasureUnit::getSecond()};
            std::vector<icu::Measure> measures;
            // Zero parts are left out: 125 seconds splits into 0, 2 and 5 and shows two units,
            // 3600 shows the hour alone. Each measure takes ownership of its unit, hence the
            // clones.
            for (int i = 0; i < 3; ++i) {
                if (parts[i] != 0 && measures.size() < 2)
                    measures.emplace_back(icu::Formattable(int64_t(parts[i])), units[i].clone(),
                                          status);
            }
            // With all parts zero the list would be empty, so zero seconds stand in.
            if (measures.empty())
                measures.emplace_back(icu::Formattable(int64_t(0)), units[2].clone(), status);
            icu::UnicodeString text;
            icu::FieldPosition position;
            format.formatMeasures(measures.data(), int32_t(measures.size()), text, position,
                                  status);
            return U_SUCCESS(status) ? fromIcu(text) : QString();
        });
}

// Shares the cached formatter of formatRatio, so a change to that formatter's precision or
// rounding also changes counts.
QString formatCount(std::int64_t count)
{
    // The ratio's formatter shows no fraction digits for a whole number.
    return formatNumber(QStringLiteral("ratio"), false, double(count))
        .value_or(QString::number(count));
}

QString formatRatio(double value)
{
    return formatNumber(QStringLiteral("ratio"), false, value)
        .value_or(QString::asprintf("%.1f", value));
}

QString formatPercent(double fraction)
{
    return formatNumber(QStringLiteral("percent"), true, fraction)
        .value_or(QString::number(static_cast<std::int64_t>(fraction * 100)) + u'%');
}

QString weekdayShort(int index)
{
    // Read before the lock is taken and on each call, since the cached symbols do not depend on
    // it.
    const int firstWeekday = Calendar::current().firstWeekday();
    return withFormatter<icu::DateFormatSymbols>(
        QStringLiteral("weekdayShort"),
        [](const icu::Locale& locale) {
            UErrorCode status = U_ZERO_ERROR;
            auto symbols = std::make_unique<icu::DateFormatSymbols>(locale, status);
            return U_SUCCESS(status) ? symbols.release() : nullptr;
        },
        [&](const icu::DateFormatSymbols& symbols) {
            int32_t count = 0;
            // ICU counts from 1 = Sunday, with an empty entry 0.
            const icu::UnicodeString* days = symbols.getWeekdays(
                count, icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::NARROW);
            if (count != 8 || index < 0)
                return QString();
            // Moves the row index to ICU's numbering. With Monday first (2), row 0 gives 1 + (1 +
            // 0) % 7 = 2, Monday, and row 6 gives 1 + 7 % 7 = 1, Sunday.
            return fromIcu(days[1 + (firstWeekday - 1 + index) % 7]);
        });
}

// The key must stand for one template only: on a cache hit `dateTemplate` is not looked at, and
// the format built first is used.
QString formatDate(WallTime date, const QString& key, const QString& dateTemplate)
{
    const QString zone = Calendar::current().timeZoneId();
    return withFormatter<icu::SimpleDateFormat>(
        key, [&](const icu::Locale& locale) { return buildDateFormat(locale, dateTemplate); },
        [&](icu::SimpleDateFormat& format) {
            // Set on every use because the cached format outlives a change of the system's time
            // zone. The format takes ownership of the zone object.
            format.adoptTimeZone(icu::TimeZone::createTimeZone(toIcu(zone)));
            icu::UnicodeString text;
            format.format(toUDate(date), text);
            return fromIcu(text);
        });
}

QString formatMonthDay(WallTime date)
{
    const Calendar calendar = Calendar::current();
    const bool thisYear = calendar.year(date) == calendar.year(currentClock().wallTime());
    const QString dateTemplate = thisYear ? QStringLiteral("MMMMd") : QStringLiteral("yMMMMd");
    // The template is part of the key, so the forms with and without the year are cached side by
    // side.
    return formatDate(date, QStringLiteral("md-") + dateTemplate, dateTemplate);
}

QString formatLongDate(WallTime date)
{
    return formatDate(date, QStringLiteral("longDate"), QStringLiteral("yMMMMd"));
}

std::vector<CalendarWeek> calendarWeeks(int weeks)
{
    if (weeks <= 0)
        return {};
    const Calendar calendar = Calendar::current();
    const WallTime today = calendar.startOfDay(currentClock().wallTime());
    // Steps back from the start of this week by all rows but the last: 3 weeks give 7 - 21 = -14
    // days, so row 2 begins at +14, this week.
    const auto first = calendar.addingDays(calendar.startOfWeek(today), 7 - 7 * weeks);
    if (!first)
        return {};
    std::vector<CalendarWeek> rows(static_cast<std::size_t>(weeks));
    for (int w = 0; w < weeks; ++w) {
        for (int d = 0; d < 7; ++d) {
            // Days are added through the calendar and cut to the start of day, not counted as 24
            // hours, so a clock change does not shift a cell.
            const auto day = calendar.addingDays(*first, 7 * w + d);
            if (day && calendar.startOfDay(*day) <= today)
                rows[std::size_t(w)][std::size_t(d)] = calendar.startOfDay(*day);
        }
    }
    return rows;
}

} // namespace quillon::history
