// Ending a pointing gesture: where it ends, its centre, path and shape, and whether it was
// shown long enough to be delivered.

#include "pointing/PointingTracker.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillon {

namespace {

using GestureSample = PointingTracker::GestureSample;

void dropAfter(std::vector<GestureSample>& g, double end)
{
    std::erase_if(g, [end](const GestureSample& s) { return s.t > end; });
}

// The end of a straight run of at least 120 points at the start of the gesture, or 0.
size_t leadInEnd(const std::vector<GestureSample>& g)
{
    size_t lead = 0;
    double walked = 0;
    for (size_t k = 1; k < g.size(); ++k) {
        walked += distance(g[k - 1].p, g[k].p);
        if (0.9 * walked > distance(g[k].p, g[0].p))
            break;
        if (walked >= 120)
            lead = k;
    }
    return lead;
}

QPointF weightedCentre(const std::vector<GestureSample>& g, size_t from)
{
    double total = 0;
    QPointF sum;
    for (size_t k = from + 1; k < g.size(); ++k) {
        const double a = 0.5 * distance(g[k].p, g[k - 1].p) * (g[k - 1].w + g[k].w);
        total += a;
        sum += a * (g[k - 1].p + g[k].p) / 2.0;
    }
    if (total >= 1e-6)
        return sum / total;
    // No movement: the weighted mean of the points.
    double weights = 0;
    QPointF weighted;
    for (const GestureSample& s : g) {
        weights += s.w;
        weighted += s.w * s.p;
    }
    return weights > 0 ? weighted / weights : g.back().p;
}

std::vector<PathSample> thinnedPath(const std::vector<GestureSample>& source, bool keepLast)
{
    std::vector<PathSample> path;
    double lastTaken = 0;
    for (size_t i = 0; i < source.size(); ++i) {
        const GestureSample& s = source[i];
        const bool take =
            path.empty() || s.t - lastTaken >= 0.05 || (keepLast && i + 1 == source.size());
        if (!take)
            continue;
        path.push_back({s.t, s.p.x(), s.p.y()});
        lastTaken = s.t;
    }
    return path;
}

// Where the upper median of the values lies: the element at index count / 2 once sorted.
double upperMedian(std::vector<double> values)
{
    const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
    std::nth_element(values.begin(), middle, values.end());
    return *middle;
}

// ---- the departure at the end of a gesture ----

// Fewer samples than this after the lead-in: nothing to trim.
constexpr int kFewestSamplesToTrim = 3;
// The dwell cluster: found in three passes (a median, then means), and samples up to this much
// farther from its centre than the closest one met still belong to it (points).
constexpr int kClusterPasses = 3;
constexpr double kClusterSlack = 3;
constexpr int kSmallestCluster = 2;
// A departure leaves the cluster by at least this much, and beyond its radius by the larger of
// half the radius and the minimum (points).
constexpr double kShortestDeparture = 40;
constexpr double kRadiusMarginShare = 0.5;
constexpr double kSmallestRadiusMargin = 20;
// Radial speeds are measured over steps of at least this long; the last step may be shorter.
constexpr double kSpeedStep = 0.05;
constexpr double kLastSpeedStep = 0.025;
// Renewed pushes: counted among at least five speeds, against the upper median.
constexpr std::size_t kFewestSpeedsForPushes = 5;
constexpr double kHighSpeedShare = 0.7;
constexpr double kLowSpeedShare = 0.3;
constexpr int kRenewedPushesOfNoDeparture = 2;
// A straight departure: its path is at most its chord times this (more for a fast one).
constexpr double kFastDepartureSpeed = 400;
constexpr double kFastStraightness = 1.4;
constexpr double kStraightness = 1.25;
// Turning: directions of steps at least this long in time and distance; sharper turns than the
// ignored one are noise; more than a curve back keeps the departure, a turn past a corner keeps it
// unless one step takes the corner's share of it.
constexpr double kTurnStepSeconds = 0.03;
constexpr double kShortestTurnStep = 1.5;
constexpr double kIgnoredTurn = 150.0 * std::numbers::pi / 180.0;
constexpr double kCurveBack = 2.0943951023931953;  // 120 degrees
constexpr double kCornerTurn = 1.0471975511965976; // 60 degrees
constexpr double kCornerShare = 0.4;

struct DwellCluster
{
    QPointF centre;
    int end; // its last sample
};

// Where the pointer stayed before it left.
DwellCluster dwellCluster(std::span<const GestureSample> g, int s)
{
    const int n = static_cast<int>(g.size());
    const auto p = [&g](int i) { return g[static_cast<size_t>(i)].p; };
    int e = n - 1;
    QPointF c;
    for (int pass = 0; pass < kClusterPasses; ++pass) {
        if (pass == 0) {
            std::vector<double> xs, ys;
            for (int i = s; i <= e; ++i) {
                xs.push_back(p(i).x());
                ys.push_back(p(i).y());
            }
            c = QPointF(upperMedian(xs), upperMedian(ys));
        } else {
            QPointF sum;
            for (int i = s; i <= e; ++i)
                sum += p(i);
            c = sum / static_cast<double>(e - s + 1);
        }
        double o = distance(p(n - 1), c);
        int k = n - 1;
        while (k > s + 1 && distance(p(k - 1), c) <= o + kClusterSlack) {
            --k;
            o = std::min(o, distance(p(k), c));
        }
        e = n - 1;
        if (k < n - 1) {
            while (e > k && distance(p(e), c) > o + kClusterSlack)
                --e;
        }
    }
    return {c, e};
}

// The speeds away from the centre, from the first sample outside the cluster on.
std::vector<double> radialSpeeds(std::span<const GestureSample> g, int v, QPointF c)
{
    const int n = static_cast<int>(g.size());
    const auto at = [&g](int i) { return g[static_cast<size_t>(i)]; };
    std::vector<double> speeds;
    for (int anchor = v, k = v + 1; k < n; ++k) {
        const double need = k == n - 1 ? kLastSpeedStep : kSpeedStep;
        const double dt = at(k).t - at(anchor).t;
        if (dt >= need) {
            speeds.push_back((distance(at(k).p, c) - distance(at(anchor).p, c)) / dt);
            anchor = k;
        }
    }
    return speeds;
}

// A departure pushed again and again is no departure.
bool isPushedAgain(const std::vector<double>& speeds)
{
    if (speeds.size() < kFewestSpeedsForPushes)
        return false;
    const double med = upperMedian(speeds);
    int pushes = 0;
    bool high = false;
    bool lowAfterHigh = false;
    for (const double speed : speeds) {
        if (speed >= kHighSpeedShare * med) {
            if (lowAfterHigh)
                ++pushes;
            high = true;
            lowAfterHigh = false;
        } else if (speed < kLowSpeedShare * med && high) {
            lowAfterHigh = true;
        }
    }
    return pushes >= kRenewedPushesOfNoDeparture;
}

// The departure's path against its chord.
bool isStraight(std::span<const GestureSample> g, int v, const std::vector<double>& speeds)
{
    const int n = static_cast<int>(g.size());
    double path = 0;
    for (int i = v + 1; i < n; ++i)
        path += distance(g[static_cast<size_t>(i - 1)].p, g[static_cast<size_t>(i)].p);
    const double fastest = speeds.empty() ? -std::numeric_limits<double>::infinity()
                                          : *std::max_element(speeds.begin(), speeds.end());
    const double chord = distance(g.back().p, g[static_cast<size_t>(v)].p);
    return chord * (fastest >= kFastDepartureSpeed ? kFastStraightness : kStraightness) >= path;
}

struct Turning
{
    double total = 0;    // the signed sum of the turns
    double sharpest = 0; // the largest single turn
};

// How much the departure turns.
Turning departureTurning(std::span<const GestureSample> g, int v)
{
    const int n = static_cast<int>(g.size());
    const auto at = [&g](int i) { return g[static_cast<size_t>(i)]; };
    Turning turning;
    std::optional<double> previous;
    for (int anchor = v; anchor < n - 1;) {
        int next = anchor + 1;
        while (next < n - 1 && at(next).t - at(anchor).t < kTurnStepSeconds)
            ++next;
        const QPointF step = at(next).p - at(anchor).p;
        if (length(step) >= kShortestTurnStep) {
            const double angle = std::atan2(step.y(), step.x());
            if (previous) {
                const double d = wrapAngle(angle - *previous);
                if (std::abs(d) < kIgnoredTurn) {
                    turning.total += d;
                    turning.sharpest = std::max(turning.sharpest, std::abs(d));
                }
            }
            previous = angle;
        }
        anchor = next;
    }
    return turning;
}

} // namespace

void PointingTracker::commit(Ending ending, double at)
{
    const bool final = ending == Ending::cut;
    m_isPointing = false;
    m_armed = false;
    m_strongBox.reset();
    m_leavingSince.reset();
    m_slowSince.reset();
    const std::vector<Range> spans = std::move(m_shown);
    m_shown.clear();

    const auto finish = [this] {
        m_gesture.clear();
        m_gestureLen.clear();
    };

    double end = std::min(m_lastStrongT + 0.15, at);
    dropAfter(m_gesture, end);
    const std::vector<GestureSample> shapeGesture = m_gesture;

    if (const auto settle = settleTime(m_gesture); settle && *settle - m_gestureStart >= 0.4) {
        end = std::min(*settle, end);
        dropAfter(m_gesture, end);
    }

    const bool shown =
        !spans.empty() && !(final && spans.back().upper - spans.front().lower < 0.15);
    if (!shown) {
        if (end - m_gestureStart >= 0.4 && onUnshown)
            onUnshown(m_gestureStart, end);
        finish();
        return;
    }
    if (m_gesture.empty()) {
        finish();
        return;
    }

    const size_t lead = (m_gesture.size() == 1 || m_afterApproach) ? 0 : leadInEnd(m_gesture);
    const int e = trimDeparture(m_gesture, static_cast<int>(lead));
    if (e < static_cast<int>(m_gesture.size()) - 1) {
        end = std::max(m_gesture[static_cast<size_t>(e)].t, std::min(m_gestureStart + 0.2, end));
        m_gesture.resize(static_cast<size_t>(e) + 1);
    }
    const QPointF center = weightedCentre(m_gesture, lead);

    std::vector<QPointF> drawn;
    drawn.reserve(shapeGesture.size());
    for (const GestureSample& s : shapeGesture)
        drawn.push_back(s.p);
    const std::optional<GestureShape::Match> match = GestureShape::recognize(drawn);
    std::vector<PathSample> path = thinnedPath(match ? shapeGesture : m_gesture, match.has_value());
    m_lastCenter = center;

    // End inside a lit span, or no later than the minimum light after the first lit moment.
    const double lit = std::max(end, spans.front().lower);
    const double hold = final ? std::min(at, m_holdUntil) : m_holdUntil;
    if (lit > hold) {
        const auto containing = std::find_if(spans.begin(), spans.end(), [lit](const Range& r) {
            return r.lower <= lit && lit <= r.upper;
        });
        if (containing != spans.end()) {
            end = lit;
        } else {
            double latestUpper = -std::numeric_limits<double>::infinity();
            for (const Range& r : spans) {
                if (r.lower <= lit)
                    latestUpper = r.upper;
            }
            end = std::max(hold, latestUpper);
        }
    } else {
        end = lit;
    }

    if (m_pending) {
        const Gesture held = *m_pending;
        m_pending.reset();
        deliver(held);
    }

    Gesture gesture;
    gesture.start = spans.front().lower;
    gesture.end = end;
    gesture.center = center;
    gesture.path = std::move(path);
    if (match)
        gesture.shape = match->shape;
    gesture.at = (match && match->anchor) ? *match->anchor : center;

    // A gesture cut short right after it lit waits, so that a press can still drop it.
    if (!final && at - gesture.start < 0.15)
        m_pending = std::move(gesture);
    else
        deliver(gesture);
    finish();
}

int PointingTracker::trimDeparture(std::span<const GestureSample> g, int s)
{
    const int n = static_cast<int>(g.size());
    const int keepAll = n - 1;
    if (n - 1 - s < kFewestSamplesToTrim)
        return keepAll;
    const auto p = [&g](int i) { return g[static_cast<size_t>(i)].p; };

    const auto [c, e] = dwellCluster(g, s);
    if (e - s < kSmallestCluster)
        return keepAll;
    const double lastDistance = distance(p(n - 1), c);
    if (lastDistance - distance(p(e), c) < kShortestDeparture)
        return keepAll;
    double radius = 0;
    for (int i = s; i <= e; ++i)
        radius = std::max(radius, distance(p(i), c));
    if (lastDistance <= radius + std::max(kRadiusMarginShare * radius, kSmallestRadiusMargin))
        return keepAll;

    // The first sample outside the cluster; none before the last means no further samples.
    int v = n - 1;
    bool noFurther = true;
    for (int i = e; i < n - 1; ++i) {
        if (distance(p(i), c) > radius) {
            v = i;
            noFurther = false;
            break;
        }
    }
    const std::vector<double> speeds = radialSpeeds(g, v, c);
    if (isPushedAgain(speeds) || !isStraight(g, v, speeds))
        return keepAll;
    if (noFurther)
        return e;

    // A curve back is part of the gesture; a corner is not.
    const Turning turning = departureTurning(g, v);
    const double turned = std::abs(turning.total);
    if (turned > kCurveBack)
        return keepAll;
    if (turned > kCornerTurn)
        return turning.sharpest >= kCornerShare * turned ? e : keepAll;
    return e;
}

} // namespace quillon
