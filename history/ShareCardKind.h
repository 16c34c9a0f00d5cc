#pragma once
// The six kinds of share card, which of them a statistics value offers, and the fixed colours of
// each kind.

#include "history/InsightStats.h"

#include <QColor>
#include <QString>

#include <array>
#include <optional>
#include <vector>

namespace quillon::history {

enum class ShareCardKind { speed, words, saved, pointing, streak, apps };

inline constexpr std::array<ShareCardKind, 6> kAllShareCardKinds{
    ShareCardKind::speed,    ShareCardKind::words,  ShareCardKind::saved,
    ShareCardKind::pointing, ShareCardKind::streak, ShareCardKind::apps};

QString rawValue(ShareCardKind kind);
// Exactly the six raw values, case-sensitive.
std::optional<ShareCardKind> shareCardKindFromRaw(const QString& raw);

// The kinds these statistics offer, in declaration order; never empty (words at least).
std::vector<ShareCardKind> shareKinds(const InsightStats& stats);

// The card colours: opaque sRGB, the same in light and dark appearance.
namespace cardColor {
QColor ink();
QColor white();
QColor brand();
QColor cream();
QColor muted();
QColor line();
} // namespace cardColor

struct CardStyle
{
    QColor bg;
    // The card's own texts and logo.
    QColor fg;
    QColor trail;
    QColor dot;
    // The kind's position among all kinds.
    int variant = 0;
    bool showDot = true;

    bool operator==(const CardStyle&) const = default;

    static CardStyle forKind(ShareCardKind kind);
};

} // namespace quillon::history
