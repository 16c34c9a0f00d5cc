/*
 * Finds the display for a point among those whose geometry is usable, and falls back in fixed
 * steps when the point hits none.
 */
#include "platform/Displays.h"

#include "platform/linux/X11Displays.h"
#include "platform/sim/SimDisplays.h"

#include <cmath>

namespace quillon::platform {

namespace {

// No real display comes near this many points or pixels on a side.
constexpr double kLargestSide = 65536;

// The limit applies to the magnitude, so displays left of or above the origin, with negative
// coordinates, pass.
bool usableNumber(double value, double largest)
{
    return std::isfinite(value) && std::abs(value) <= largest;
}

// Edges shared by neighbouring displays belong to the right or lower one.
bool containsHalfOpen(const QRectF& bounds, QPointF point)
{
    // With displays spanning 0 to 1920 and 1920 to 3840, x = 1920 belongs to the second alone.
    return point.x() >= bounds.left() && point.x() < bounds.right() && point.y() >= bounds.top()
           && point.y() < bounds.bottom();
}

} // namespace

Displays& displays()
{
    return selectFacility<Displays, sim::SimDisplays, X11Displays>();
}

bool hasUsableGeometry(const DisplayInfo& display)
{
    const QRectF& bounds = display.bounds;
    if (!usableNumber(bounds.x(), kLargestSide) || !usableNumber(bounds.y(), kLargestSide))
        return false;
    if (!usableNumber(bounds.width(), kLargestSide) || !usableNumber(bounds.height(), kLargestSide))
        return false;
    if (bounds.width() <= 0 || bounds.height() <= 0)
        return false;
    if (!std::isfinite(display.scale) || display.scale <= 0)
        return false;
    // Checked again in pixels because the scale can break the limit: 40000 points at scale 2 make
    // 80000 pixels, which is refused.
    const QSizeF pixels = display.pixelSize();
    return pixels.width() >= 1 && pixels.height() >= 1 && pixels.width() <= kLargestSide
           && pixels.height() <= kLargestSide;
}

std::optional<DisplayInfo> displayAt(const std::vector<DisplayInfo>& all,
                                     std::optional<QPointF> point)
{
    std::vector<DisplayInfo> usable;
    for (const DisplayInfo& display : all)
        if (hasUsableGeometry(display))
            usable.push_back(display);
    if (usable.empty())
        return std::nullopt;
    // A missing or non-finite point skips the search and goes on to the main display.
    if (point && std::isfinite(point->x()) && std::isfinite(point->y()))
        for (const DisplayInfo& display : usable)
            if (containsHalfOpen(display.bounds, *point))
                return display;
    for (const DisplayInfo& display : usable)
        if (display.isMain)
            return display;
    // Without a usable main display, the first usable one in the caller's order wins.
    return usable.front();
}

} // namespace quillon::platform
