#include "core/IsoDate.h"

#include <QDateTime>
#include <QTimeZone>

namespace quillon {

QString isoDate(WallTime time)
{
    const auto seconds = std::chrono::floor<std::chrono::seconds>(time).time_since_epoch().count();
    return QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc())
        .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ssZ"));
}

std::optional<WallTime> parseIsoDate(const QString& text, FractionalSeconds fraction)
{
    if (text.size() < 20 || text.at(10) != u'T')
        return std::nullopt;
    if (fraction == FractionalSeconds::refused && text.at(19) != u'Z' && text.at(19) != u'+' &&
        text.at(19) != u'-')
        return std::nullopt;
    const QDateTime parsed = QDateTime::fromString(text, Qt::ISODateWithMs);
    if (!parsed.isValid() || parsed.timeSpec() == Qt::LocalTime)
        return std::nullopt;
    // Wall time counts nanoseconds in 64 bits (about 1678 to 2262): a date outside would wrap.
    using std::chrono::milliseconds;
    const qint64 since = parsed.toMSecsSinceEpoch();
    const auto earliest = std::chrono::ceil<milliseconds>(WallTime::min().time_since_epoch());
    const auto latest = std::chrono::floor<milliseconds>(WallTime::max().time_since_epoch());
    if (since < earliest.count() || since > latest.count())
        return std::nullopt;
    return WallTime(milliseconds(since));
}

} // namespace quillon
