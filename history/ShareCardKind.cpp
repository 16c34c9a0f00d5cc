/*
 * Maps share card kinds to their stored names and fixed styles, and picks the kinds that given
 * statistics can fill. The names are written in one switch, and reading a name back searches
 * through that switch, so the two directions cannot drift apart.
 */
#include "history/ShareCardKind.h"

namespace quillon::history {

namespace {

QColor withOpacity(QColor color, double opacity)
{
    color.setAlphaF(float(opacity));
    return color;
}

} // namespace

QString rawValue(ShareCardKind kind)
{
    switch (kind) {
    case ShareCardKind::speed:
        return QStringLiteral("speed");
    case ShareCardKind::words:
        return QStringLiteral("words");
    case ShareCardKind::saved:
        return QStringLiteral("saved");
    case ShareCardKind::pointing:
        return QStringLiteral("pointing");
    case ShareCardKind::streak:
        return QStringLiteral("streak");
    case ShareCardKind::apps:
        return QStringLiteral("apps");
    }
    return {};
}

// Only kinds listed in kAllShareCardKinds can be found, so a new kind has to be added there as
// well as to the enum.
std::optional<ShareCardKind> shareCardKindFromRaw(const QString& raw)
{
    for (const ShareCardKind kind : kAllShareCardKinds) {
        if (rawValue(kind) == raw)
            return kind;
    }
    return std::nullopt;
}

std::vector<ShareCardKind> shareKinds(const InsightStats& stats)
{
    std::vector<ShareCardKind> kinds;
    // Speed needs at least 20 seconds of talking as well as words, which also keeps the divisor of
    // a words-per-time figure away from zero.
    if (stats.talkSeconds >= 20 && stats.talkWords > 0)
        kinds.push_back(ShareCardKind::speed);
    if (stats.words > 0)
        kinds.push_back(ShareCardKind::words);
    if (stats.savedSeconds >= 60)
        kinds.push_back(ShareCardKind::saved);
    if (stats.shots + stats.points > 0)
        kinds.push_back(ShareCardKind::pointing);
    // The per-day map covers the whole log, so a week without entries still offers the streak if
    // older ones exist; the fallback to words below then does not apply.
    if (!stats.perDay.empty())
        kinds.push_back(ShareCardKind::streak);
    if (!stats.apps.empty())
        kinds.push_back(ShareCardKind::apps);
    if (kinds.empty())
        kinds.push_back(ShareCardKind::words);
    return kinds;
}

namespace cardColor {
QColor ink()
{
    return QColor(0x14, 0x14, 0x14);
}
QColor white()
{
    return QColor(0xFF, 0xFF, 0xFF);
}
QColor brand()
{
    return QColor(0xFF, 0x4B, 0x2B);
}
QColor cream()
{
    return QColor(0xF4, 0xEF, 0xE6);
}
QColor muted()
{
    return QColor(0x6F, 0x6B, 0x63);
}
QColor line()
{
    return QColor(0xED, 0xE9, 0xE1);
}
} // namespace cardColor

// Values follow the field order: background, foreground, trail, dot, variant, showDot. The variant
// repeats the kind's place in the enum, so reordering the kinds means renumbering here. Pointing
// is the one kind that hides the dot.
CardStyle CardStyle::forKind(ShareCardKind kind)
{
    using namespace cardColor;
    switch (kind) {
    case ShareCardKind::speed:
        return {brand(), white(), withOpacity(white(), 0.16), ink(), 0, true};
    case ShareCardKind::words:
        return {ink(), white(), withOpacity(white(), 0.09), brand(), 1, true};
    case ShareCardKind::saved:
        return {QColor(0xFF, 0xB3, 0x21), ink(), withOpacity(white(), 0.28), brand(), 2, true};
    case ShareCardKind::pointing:
        return {QColor(0x2E, 0x48, 0xDE), white(), withOpacity(white(), 0.09), brand(), 3, false};
    case ShareCardKind::streak:
        return {cream(), ink(), withOpacity(ink(), 0.06), brand(), 4, true};
    case ShareCardKind::apps:
        return {ink(), white(), withOpacity(white(), 0.09), brand(), 5, true};
    }
    return {};
}

} // namespace quillon::history
