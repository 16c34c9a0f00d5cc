/*
 * Turns cursor positions into the tapering, fading trail of the laser. update() records timed
 * points and eases presence and speed into an opacity; samples() gives the surviving points a
 * strength from 0 to 1. Drawing passes those samples through PointerColor, which calls paths() to
 * smooth them and build three outlines of different width. Samples run from oldest to newest
 * throughout, and ribbon() relies on this to put the round cap at the cursor end.
 */
#include "pointing/PointerTrail.h"

#include "pointing/PointerColor.h"

#include <QPainter>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillon {

namespace {

// The lit and dark easings are time constants in seconds: after 0.05 s lit, presence has closed
// about 63% of its gap. The speed easing is a rate per second instead.
constexpr double kLitEasing = 0.05;
constexpr double kDarkEasing = 0.15;
constexpr double kSpeedEasing = 4;
constexpr double kGoneBelow = 0.01;
constexpr double kShownAbove = 0.02;
constexpr double kSlowSpeed = 150;
constexpr double kSpeedRange = 1350;
constexpr double kNearDuplicate = 0.5;
constexpr double kSubdivision = 3;
constexpr int kMostSubdivisions = 16;
constexpr int kCapSegments = 12;

double dist(QPointF a, QPointF b)
{
    return std::hypot(b.x() - a.x(), b.y() - a.y());
}

// The centripetal Catmull-Rom point between p1 and p2 at u in 0...1 (Barry-Goldman).
QPointF catmullRom(QPointF p0, QPointF p1, QPointF p2, QPointF p3, double u)
{
    // The square root of the distance makes the curve centripetal, and the floor keeps the
    // divisors below above zero when points coincide.
    auto knot = [](QPointF a, QPointF b) { return std::max(std::sqrt(dist(a, b)), 0.001); };
    const double t0 = 0;
    const double t1 = t0 + knot(p0, p1);
    const double t2 = t1 + knot(p1, p2);
    const double t3 = t2 + knot(p2, p3);
    const double t = t1 + (t2 - t1) * u;
    const QPointF a1 = (t1 - t) / (t1 - t0) * p0 + (t - t0) / (t1 - t0) * p1;
    const QPointF a2 = (t2 - t) / (t2 - t1) * p1 + (t - t1) / (t2 - t1) * p2;
    const QPointF a3 = (t3 - t) / (t3 - t2) * p2 + (t - t2) / (t3 - t2) * p3;
    const QPointF b1 = (t2 - t) / (t2 - t0) * a1 + (t - t0) / (t2 - t0) * a2;
    const QPointF b2 = (t3 - t) / (t3 - t1) * a2 + (t - t1) / (t3 - t1) * a3;
    return (t2 - t) / (t2 - t1) * b1 + (t - t1) / (t2 - t1) * b2;
}

QPainterPath ribbon(const std::vector<TrailSample>& s, double (*halfWidth)(double), double k)
{
    QPainterPath path;
    // A trail that loops or folds runs over itself; the even-odd rule would cut holes there.
    path.setFillRule(Qt::WindingFill);
    auto width = [&](const TrailSample& sample) {
        // A negative strength would make the fractional powers in the width functions return NaN.
        return halfWidth(std::max(sample.alpha, 0.0)) * k;
    };
    // One point has no direction to build edges from, so it becomes a disc.
    if (s.size() == 1) {
        const double r = width(s[0]);
        path.addEllipse(s[0].p, r, r);
        return path;
    }
    // "Up" on the screen before the first usable direction.
    QPointF normal(0, -1);
    std::vector<QPointF> left;
    std::vector<QPointF> right;
    const size_t last = s.size() - 1;
    for (size_t i = 0; i < s.size(); ++i) {
        // The direction runs from the previous to the next sample; at either end the sample itself
        // stands in for the missing neighbour.
        const QPointF dir = s[std::min(i + 1, last)].p - s[i == 0 ? 0 : i - 1].p;
        const double len = std::hypot(dir.x(), dir.y());
        // If the neighbours coincide, the last good normal is kept, which avoids a division by
        // zero and a sudden twist.
        if (len > 1e-6)
            normal = QPointF(-dir.y() / len, dir.x() / len);
        const double w = width(s[i]);
        left.push_back(s[i].p + w * normal);
        right.push_back(s[i].p - w * normal);
    }
    path.moveTo(left.front());
    for (size_t i = 1; i < left.size(); ++i)
        path.lineTo(left[i]);
    // A half circle around the newest point, from the left edge through the point ahead.
    const QPointF centre = s.back().p;
    const double r = width(s.back());
    const double start = std::atan2(normal.y(), normal.x());
    const QPointF ahead = s.back().p - s[last - 1].p;
    // The sign of the cross product tells which way to turn from the left edge so that the arc
    // passes ahead of the newest point and not back over the ribbon.
    const double sign = (normal.x() * ahead.y() - normal.y() * ahead.x()) >= 0 ? 1.0 : -1.0;
    // Steps of 15 degrees; both end points are left out because the two edges already supply them.
    for (int j = 1; j < kCapSegments; ++j) {
        const double a = start + sign * std::numbers::pi * j / kCapSegments;
        path.lineTo(centre + r * QPointF(std::cos(a), std::sin(a)));
    }
    // The right edge is walked backwards so that the outline stays one continuous loop.
    for (size_t i = right.size(); i-- > 0;)
        path.lineTo(right[i]);
    path.closeSubpath();
    return path;
}

double glowWidth(double a)
{
    // These are half widths. At full strength they give 4.0, 1.8 and 0.45; at zero the glow still
    // has 0.8 and the beam 0.3, while the core tapers to nothing.
    return 3.2 * std::pow(a, 0.8) + 0.8;
}
double beamWidth(double a)
{
    return 1.5 * std::pow(a, 0.9) + 0.3;
}
double coreWidth(double a)
{
    return 0.45 * a * a;
}

} // namespace

void PointerTrail::update(bool lit, QPointF cursor, double now)
{
    // The step stays zero on the first call or when time runs backwards, and a long pause is
    // capped.
    double dt = 0;
    if (m_lastNow && now >= *m_lastNow)
        dt = std::min(now - *m_lastNow, kLongestStep);
    m_lastNow = now;
    if (dt > 0 && m_lastCursor) {
        const double v = dist(*m_lastCursor, cursor) / dt;
        // Exponential easing depends on elapsed time, so the frame rate hardly affects how fast
        // the speed settles.
        m_speed += (1 - std::exp(-kSpeedEasing * dt)) * (v - m_speed);
    }
    m_lastCursor = cursor;
    const double target = lit ? 1 : 0;
    // With no usable step there is nothing to ease over, so presence jumps straight to its target.
    if (dt > 0)
        m_presence +=
            (1 - std::exp(-dt / (lit ? kLitEasing : kDarkEasing))) * (target - m_presence);
    else
        m_presence = target;

    // While the light fades, points are still added until presence drops to 0.02, so the trail
    // follows the cursor as it dims. Below that the points are cleared.
    if (!lit && m_presence < kGoneBelow) {
        m_presence = 0;
        m_points.clear();
    } else if (m_presence > kShownAbove) {
        m_points.push_back({now, cursor});
    } else {
        m_points.clear();
    }
    // Tests the second point, so one expired point may remain at the front; samples() needs it to
    // find where the tail reaches zero.
    while (m_points.size() >= 3 && now - m_points[1].t > kTrailLife)
        m_points.erase(m_points.begin());

    // Smoothstep over speeds from 150 to 1500: a slow cursor gives 0.6, 825 gives 0.75 and a fast
    // one 0.9, each scaled by presence.
    const double s = std::clamp((m_speed - kSlowSpeed) / kSpeedRange, 0.0, 1.0);
    m_opacity = (0.6 + 0.3 * s * s * (3 - 2 * s)) * m_presence;
}

void PointerTrail::clear()
{
    // The eased speed and the last time and cursor are kept, so the next update still measures its
    // step from them.
    m_points.clear();
    m_presence = 0;
    m_opacity = 0;
}

std::vector<TrailSample> PointerTrail::samples(double now) const
{
    if (m_points.empty())
        return {};
    const double ageFactor = 1 / kTrailLife;
    const double newest = 1 - std::max(0.0, (now - m_points.back().t) * ageFactor);
    if (newest <= 0)
        return {};
    std::vector<TrailSample> out{{m_points.back().p, newest}};
    double length = 0;
    // Walks from newest to oldest so that length is measured back from the cursor. Whichever is
    // more used up, lifetime or length, sets the strength.
    for (size_t i = m_points.size() - 1; i-- > 0;) {
        length += dist(m_points[i + 1].p, m_points[i].p);
        const double h = 1 - std::max((now - m_points[i].t) * ageFactor, length / kTrailMaxLength);
        if (h <= 0) {
            const double m = out.back().alpha;
            if (m - h > 1e-9) {
                const QPointF prev = out.back().p;
                // Ends the tail exactly where strength crosses zero: from 0.2 to -0.3 that is 0.4
                // of the way to the older point.
                out.push_back({prev + (m_points[i].p - prev) * (m / (m - h)), 0});
            }
            break;
        }
        out.push_back({m_points[i].p, h});
    }
    std::reverse(out.begin(), out.end());
    return out;
}

std::vector<TrailSample> PointerTrail::smooth(const std::vector<TrailSample>& samples)
{
    std::vector<TrailSample> kept;
    for (size_t i = 0; i < samples.size(); ++i) {
        if (!kept.empty() && dist(kept.back().p, samples[i].p) < kNearDuplicate) {
            // The final sample replaces its near neighbour instead of being skipped, so the trail
            // still ends at the newest position.
            if (i + 1 == samples.size())
                kept.back() = samples[i];
            continue;
        }
        kept.push_back(samples[i]);
    }
    if (kept.size() < 2)
        return kept;
    std::vector<TrailSample> out{kept.front()};
    const size_t n = kept.size();
    for (size_t i = 0; i + 1 < n; ++i) {
        const QPointF p1 = kept[i].p;
        const QPointF p2 = kept[i + 1].p;
        // At the ends a missing neighbour is made by mirroring the segment, which lets the curve
        // leave in a straight line.
        const QPointF p0 = i > 0 ? kept[i - 1].p : 2 * p1 - p2;
        const QPointF p3 = i + 2 < n ? kept[i + 2].p : 2 * p2 - p1;
        // Points 20 apart get 7 steps; the cap of 16 limits the work for long jumps.
        const int steps =
            std::clamp(int(std::ceil(dist(p1, p2) / kSubdivision)), 1, kMostSubdivisions);
        for (int j = 1; j <= steps; ++j) {
            const double u = double(j) / steps;
            const double alpha = kept[i].alpha + (kept[i + 1].alpha - kept[i].alpha) * u;
            // The last step uses the kept point itself, so rounding cannot shift it.
            out.push_back({j == steps ? p2 : catmullRom(p0, p1, p2, p3, u), alpha});
        }
    }
    return out;
}

std::optional<TrailPaths> PointerTrail::paths(const std::vector<TrailSample>& samples,
                                              double widthScale)
{
    const std::vector<TrailSample> s = smooth(samples);
    if (s.empty())
        return std::nullopt;
    return TrailPaths{ribbon(s, glowWidth, widthScale), ribbon(s, beamWidth, widthScale),
                      ribbon(s, coreWidth, widthScale)};
}

void PointerTrail::draw(QPainter& painter, const std::vector<TrailSample>& samples,
                        double widthScale)
{
    PointerColor::current().laserColors(painter, samples, widthScale);
}

} // namespace quillon
