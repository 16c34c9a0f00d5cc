#include "pointing/GestureShape.h"

#include "pointing/Geometry.h"
#include "pointing/PointingGesture.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

namespace quillon {

namespace {

constexpr double kResampleSpacing = 3.0;
constexpr size_t kMinResampledPoints = 8;
constexpr double kMinDiagonal = 40.0;
constexpr double kMaxDiagonal = 1200.0;
constexpr double kDegenerate = 1e-9;

double degrees(double radians)
{
    return radians * 180.0 / std::numbers::pi;
}

double distanceToSegment(QPointF p, QPointF a, QPointF b)
{
    const QPointF ab = b - a;
    const double lengthSquared = dot(ab, ab);
    if (lengthSquared <= kDegenerate)
        return distance(p, a);
    const double u = std::clamp(dot(p - a, ab) / lengthSquared, 0.0, 1.0);
    return distance(p, a + ab * u);
}

double diagonalOf(const std::vector<QPointF>& points)
{
    const Box box = Box::around(points);
    return std::hypot(box.width(), box.height());
}

double polylineLength(const std::vector<QPointF>& points)
{
    double total = 0;
    for (size_t i = 1; i < points.size(); ++i)
        total += distance(points[i - 1], points[i]);
    return total;
}

} // namespace

std::optional<GestureShape> GestureShape::fromRawValue(QStringView raw)
{
    if (raw == u"check")
        return check;
    if (raw == u"cross")
        return cross;
    if (raw == u"arrow")
        return arrow;
    return std::nullopt;
}

QString GestureShape::rawValue() const
{
    switch (m_value) {
    case check:
        return QStringLiteral("check");
    case cross:
        return QStringLiteral("cross");
    case arrow:
        return QStringLiteral("arrow");
    }
    return {};
}

std::optional<GestureShape::Match> GestureShape::recognize(const std::vector<QPointF>& path)
{
    const std::vector<QPointF> resampled = resample(path, kResampleSpacing);
    if (resampled.size() < kMinResampledPoints)
        return std::nullopt;
    const double diagonal = diagonalOf(resampled);
    if (diagonal < kMinDiagonal || diagonal > kMaxDiagonal)
        return std::nullopt;
    const std::vector<QPointF> simplified = simplify(resampled, std::max(0.07 * diagonal, 5.0));
    const double simplifiedLength = polylineLength(simplified);
    const std::vector<QPointF> vertices =
        mergeShortSegments(simplified, std::max(0.06 * simplifiedLength, 8.0));
    if (maxDeviation(resampled, vertices) > std::max(0.12 * diagonal, 8.0))
        return std::nullopt;
    if (auto match = matchCheck(vertices))
        return match;
    if (auto match = matchCross(vertices))
        return match;
    return matchArrow(vertices);
}

std::vector<QPointF> GestureShape::resample(const std::vector<QPointF>& path, double spacing)
{
    if (path.empty())
        return {};
    std::vector<QPointF> out{path.front()};
    double carried = 0;
    for (size_t i = 1; i < path.size(); ++i) {
        QPointF from = path[i - 1];
        const QPointF to = path[i];
        double segment = distance(from, to);
        // Emit a point wherever the walked length since the last one reaches the spacing.
        while (segment > 0 && carried + segment >= spacing) {
            const double need = spacing - carried;
            const QPointF point = from + (to - from) * (need / segment);
            out.push_back(point);
            from = point;
            segment -= need;
            carried = 0;
        }
        carried += segment;
    }
    if (distance(out.back(), path.back()) > 0.5)
        out.push_back(path.back());
    return out;
}

std::vector<QPointF> GestureShape::simplify(const std::vector<QPointF>& path, double tolerance)
{
    if (path.size() < 3)
        return path;
    std::vector<bool> keep(path.size(), false);
    keep.front() = keep.back() = true;
    std::vector<std::pair<size_t, size_t>> stack{{0, path.size() - 1}};
    while (!stack.empty()) {
        const auto [a, b] = stack.back();
        stack.pop_back();
        if (b <= a + 1)
            continue;
        size_t farthest = a + 1;
        double farthestDistance = -1;
        for (size_t i = a + 1; i < b; ++i) {
            const double d = distanceToSegment(path[i], path[a], path[b]);
            if (d > farthestDistance) {
                farthestDistance = d;
                farthest = i;
            }
        }
        if (farthestDistance > tolerance) {
            keep[farthest] = true;
            stack.push_back({a, farthest});
            stack.push_back({farthest, b});
        }
    }
    std::vector<QPointF> kept;
    for (size_t i = 0; i < path.size(); ++i) {
        if (keep[i])
            kept.push_back(path[i]);
    }
    return kept;
}

std::vector<QPointF> GestureShape::mergeShortSegments(std::vector<QPointF> path, double minLength)
{
    while (path.size() > 2) {
        size_t shortest = 0;
        double shortestLength = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i + 1 < path.size(); ++i) {
            const double length = distance(path[i], path[i + 1]);
            if (length < shortestLength) {
                shortestLength = length;
                shortest = i;
            }
        }
        if (!(shortestLength < minLength))
            break;
        if (shortest == 0) {
            path.erase(path.begin());
        } else if (shortest + 2 == path.size()) {
            path.pop_back();
        } else {
            path[shortest] = (path[shortest] + path[shortest + 1]) / 2.0;
            path.erase(path.begin() + static_cast<std::ptrdiff_t>(shortest) + 1);
        }
    }
    return path;
}

double GestureShape::maxDeviation(const std::vector<QPointF>& resampled,
                                  const std::vector<QPointF>& vertices)
{
    if (vertices.size() < 2)
        return std::numeric_limits<double>::infinity();
    double worst = 0;
    for (const QPointF& p : resampled) {
        double nearest = std::numeric_limits<double>::infinity();
        for (size_t i = 0; i + 1 < vertices.size(); ++i)
            nearest = std::min(nearest, distanceToSegment(p, vertices[i], vertices[i + 1]));
        worst = std::max(worst, nearest);
    }
    return worst;
}

std::optional<GestureShape::Match> GestureShape::matchCheck(const std::vector<QPointF>& v)
{
    if (v.size() != 3)
        return std::nullopt;
    const double down = distance(v[0], v[1]);
    const double up = distance(v[1], v[2]);
    const double downAngle = degrees(std::atan2(v[1].y() - v[0].y(), v[1].x() - v[0].x()));
    const double riseAngle = degrees(std::atan2(v[1].y() - v[2].y(), v[2].x() - v[1].x()));
    const bool ok = v[0].y() > v[2].y() && down >= 12 && up >= 1.3 * down && up <= 6 * down &&
                    downAngle >= 30 && downAngle <= 110 && riseAngle >= 25 && riseAngle <= 80;
    if (!ok)
        return std::nullopt;
    return Match{check, std::nullopt, v};
}

std::optional<GestureShape::Match> GestureShape::matchCross(const std::vector<QPointF>& v)
{
    if (v.size() != 4)
        return std::nullopt;
    const QPointF a = v[1] - v[0];
    const QPointF b = v[3] - v[2];
    const double lengthA = length(a);
    const double lengthB = length(b);
    const double shorter = std::min(lengthA, lengthB);
    const double longer = std::max(lengthA, lengthB);
    if (shorter < 30 || longer > 1.8 * shorter)
        return std::nullopt;
    if (distance(v[1], v[2]) > 1.5 * longer)
        return std::nullopt;
    const auto slope = [](QPointF s) {
        return degrees(std::atan(std::abs(s.y()) / std::max(1e-6, std::abs(s.x()))));
    };
    for (const QPointF stroke : {a, b}) {
        const double angle = slope(stroke);
        if (angle < 25 || angle > 65)
            return std::nullopt;
    }
    if ((a.x() * a.y() < 0) == (b.x() * b.y() < 0))
        return std::nullopt;
    const double crossProduct = a.x() * b.y() - b.x() * a.y();
    if (std::abs(crossProduct) <= kDegenerate)
        return std::nullopt;
    const QPointF gap = v[2] - v[0];
    const double t = (b.y() * gap.x() - b.x() * gap.y()) / crossProduct;
    const double u = (a.y() * gap.x() - a.x() * gap.y()) / crossProduct;
    if (t < 0.2 || t > 0.8 || u < 0.2 || u > 0.8)
        return std::nullopt;
    return Match{cross, std::nullopt, v};
}

std::optional<GestureShape::Match> GestureShape::matchArrow(const std::vector<QPointF>& v)
{
    if (v.size() < 4 || v.size() > 6)
        return std::nullopt;
    const QPointF tip = v[1];
    const double shaft = distance(v[0], tip);
    if (shaft < 60)
        return std::nullopt;
    const QPointF u = (tip - v[0]) / shaft;
    std::vector<QPointF> barbs;
    for (size_t i = 2; i < v.size(); ++i) {
        const QPointF offset = v[i] - tip;
        const double fromTip = length(offset);
        if (fromTip > 0.6 * shaft || distance(v[i - 1], v[i]) > 0.75 * shaft)
            return std::nullopt;
        if (fromTip < 0.12 * shaft)
            continue; // a return to the tip between two barbs
        const double along = dot(offset, u);
        if (!(along < 0))
            return std::nullopt;
        const double angle = degrees(std::acos(std::clamp(-along / fromTip, -1.0, 1.0)));
        if (angle < 15 || angle > 65)
            return std::nullopt;
        barbs.push_back(v[i]);
    }
    if (barbs.size() != 2)
        return std::nullopt;
    const double sideA = cross2(u, barbs[0] - tip);
    const double sideB = cross2(u, barbs[1] - tip);
    if (!(sideA * sideB < 0))
        return std::nullopt;
    const double longestBarb = std::max(distance(barbs[0], tip), distance(barbs[1], tip));
    if (shaft < 1.6 * longestBarb)
        return std::nullopt;
    return Match{arrow, tip, v};
}

} // namespace quillon
