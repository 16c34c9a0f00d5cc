#pragma once

#include <QPointF>

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

// Small vector helpers for the pointing algorithms (QPointF as a 2-D vector of doubles).
namespace quillon {

inline double dot(QPointF a, QPointF b)
{
    return a.x() * b.x() + a.y() * b.y();
}

inline double cross2(QPointF a, QPointF b)
{
    return a.x() * b.y() - a.y() * b.x();
}

inline double length(QPointF v)
{
    return std::hypot(v.x(), v.y());
}

inline double distance(QPointF a, QPointF b)
{
    return length(b - a);
}

// An angle difference brought into [−π, π].
inline double wrapAngle(double a)
{
    while (a > std::numbers::pi)
        a -= 2 * std::numbers::pi;
    while (a < -std::numbers::pi)
        a += 2 * std::numbers::pi;
    return a;
}

// Path length of a run of items that carry a point, read through `pointOf`.
template<typename It, typename PointOf> double pathLengthOf(It first, It last, PointOf pointOf)
{
    double total = 0;
    if (first == last)
        return 0;
    for (It previous = first++; first != last; previous = first++)
        total += distance(pointOf(*previous), pointOf(*first));
    return total;
}

// An axis-aligned box that may be empty; containment includes the edges.
struct Box
{
    double minX = std::numeric_limits<double>::infinity();
    double minY = std::numeric_limits<double>::infinity();
    double maxX = -std::numeric_limits<double>::infinity();
    double maxY = -std::numeric_limits<double>::infinity();

    bool isEmpty() const { return minX > maxX; }
    double width() const { return isEmpty() ? 0 : maxX - minX; }
    double height() const { return isEmpty() ? 0 : maxY - minY; }

    void include(QPointF p)
    {
        minX = std::min(minX, p.x());
        minY = std::min(minY, p.y());
        maxX = std::max(maxX, p.x());
        maxY = std::max(maxY, p.y());
    }

    Box grownBy(double margin) const
    {
        return {minX - margin, minY - margin, maxX + margin, maxY + margin};
    }

    bool contains(QPointF p) const
    {
        return p.x() >= minX && p.x() <= maxX && p.y() >= minY && p.y() <= maxY;
    }

    template<typename Range> static Box around(const Range& points)
    {
        Box box;
        for (const QPointF& p : points)
            box.include(p);
        return box;
    }
};

} // namespace quillon
