// The pure measures of the pointing tracker: the pointing score and the motion tests.

#include "pointing/PointingTracker.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace quillon {

namespace {

using Sample = PointingTracker::Sample;
using GestureSample = PointingTracker::GestureSample;
using ScoreProfile = PointingTracker::ScoreProfile;

constexpr double kPi = std::numbers::pi;

double clamp01(double x)
{
    // std::clamp would pass NaN through, as with 0 / 0 from a ramp whose limits coincide.
    if (std::isnan(x))
        return 0;
    return std::clamp(x, 0.0, 1.0);
}

// Eases with zero slope at both ends: 0.25 gives about 0.16, 0.5 stays 0.5.
double smooth(double x)
{
    const double y = clamp01(x);
    return y * y * (3 - 2 * y);
}

double ramp(double v, double lo, double hi)
{
    return smooth((v - lo) / (hi - lo));
}

// The factor scales both limits, so a smaller one is easier to satisfy: 80 to 450 at 0.5 becomes
// 40 to 225.
double ramp(double v, PointingTracker::Range range, double factor = 1.0)
{
    return ramp(v, factor * range.lower, factor * range.upper);
}

double angleOf(QPointF v)
{
    return std::atan2(v.y(), v.x());
}

template<typename T> double lengthOf(std::span<const T> items)
{
    return pathLengthOf(items.begin(), items.end(), [](const T& s) { return s.p; });
}

// One row per half step of sensitivity from 0 to 1.5, in the order length, density, reversals,
// curl exponent. Each row is easier to satisfy than the one above; the curl lies between 0 and 1,
// so a smaller exponent raises its term.
constexpr std::array<ScoreProfile, 4> kProfileRows{{
    {{80, 450}, {2.2, 3.2}, {1.5, 3.5}, 2.0},
    {{30, 220}, {1.6, 2.4}, {0.5, 2.5}, 1.5},
    {{20, 150}, {1.3, 1.9}, {0.3, 1.8}, 1.0},
    {{12, 100}, {1.25, 1.75}, {0.2, 1.5}, 0.8},
}};

double mix(double a, double b, double f)
{
    return a + f * (b - a);
}

PointingTracker::Range mix(PointingTracker::Range a, PointingTracker::Range b, double f)
{
    return {mix(a.lower, b.lower, f), mix(a.upper, b.upper, f)};
}

} // namespace

// Interpolates between neighbouring rows. For 0.8, x is 1.6, so row 1 is mixed 0.6 of the way to
// row 2 and the length range becomes 24 to 178. The index stops at 2 so that 1.5 reaches the last
// row with f = 1 and never reads past it.
PointingTracker::ScoreProfile PointingTracker::profile(double s)
{
    const double x = std::clamp(s, 0.0, 1.5) * 2;
    const int i = std::min(static_cast<int>(std::floor(x)), 2);
    const double f = x - i;
    const ScoreProfile& a = kProfileRows[static_cast<size_t>(i)];
    const ScoreProfile& b = kProfileRows[static_cast<size_t>(i) + 1];
    return {mix(a.lengthRange, b.lengthRange, f), mix(a.densityRange, b.densityRange, f),
            mix(a.reversalRange, b.reversalRange, f), mix(a.curlExponent, b.curlExponent, f)};
}

// Multiplies terms between 0 and 1, so one failed criterion brings the whole score to 0, however
// strong the others are.
double PointingTracker::score(std::span<const Sample> samples, const ScoreProfile& profile,
                              double factor)
{
    if (samples.size() < 6)
        return 0;
    const double pathLen = lengthOf(samples);
    // Also keeps the division by pathLen below away from zero.
    if (pathLen <= 1)
        return 0;
    Box box;
    std::vector<double> xs, ys;
    xs.reserve(samples.size());
    ys.reserve(samples.size());
    for (const Sample& s : samples) {
        box.include(s.p);
        xs.push_back(s.p.x());
        ys.push_back(s.p.y());
    }
    const double w = box.width();
    const double h = box.height();
    const double size = std::max(w, h);
    const int turns = reversals(xs, 10) + reversals(ys, 10);
    const double chord = distance(samples.front().p, samples.back().p);
    // 0 for a straight move, 1 for a path that ends where it began.
    const double curl = std::max(1 - chord / pathLen, 0.0);

    const double lengthTerm = ramp(pathLen, profile.lengthRange, factor);
    const double reversalTerm = ramp(turns, profile.reversalRange, factor);
    // Balance is taken along the longer side of the box, where the strokes mainly run.
    const double balanceTerm = ramp(balance(samples, w >= h ? Axis::x : Axis::y), 0.18, 0.38);
    const double curlTerm = std::pow(curl, profile.curlExponent);
    // Up to 200 points the size costs nothing; from 380 only a dense path makes up for it, and
    // from 900 the term fades to nothing at 1500. A path of 1000 in a box of 500 has density 2,
    // enough for full marks at sensitivity 1 but none at 0. The floor of 12 stops a tiny box from
    // inflating the density.
    const double sizeTerm = (1 - ramp(size, 900, 1500)) *
                            std::max(1 - ramp(size, 200, 380),
                                     ramp(pathLen / std::max(size, 12.0), profile.densityRange));
    return reversalTerm * curlTerm * lengthTerm * sizeTerm * balanceTerm;
}

// Counts direction changes with a hysteresis of h, measured from the latest extreme. With h = 10,
// the values 0, 15, 3, 20 give 2, while 0, 15, 8, 20 give 0 because the dip to 8 is too small.
int PointingTracker::reversals(const std::vector<double>& values, double h)
{
    if (values.size() < 2)
        return 0;
    int count = 0;
    int direction = 0;
    double extreme = values.front();
    for (size_t i = 1; i < values.size(); ++i) {
        const double v = values[i];
        if (direction == 0) {
            if (std::abs(v - values.front()) > h) {
                direction = v > values.front() ? 1 : -1;
                extreme = v;
            }
        } else if (direction > 0 ? v > extreme : v < extreme) {
            extreme = v;
        } else if (direction > 0 ? v < extreme - h : v > extreme + h) {
            ++count;
            direction = -direction;
            extreme = v;
        }
    }
    return count;
}

// Compares the peak speeds of the two directions, each taken across three sample steps to damp
// noise: 400 one way and 100 back give 0.25, a one-way move 0. Too few samples or a peak of at
// most 50 give 1, so the score is not held back by a measure that means little.
double PointingTracker::balance(std::span<const Sample> samples, Axis axis)
{
    if (samples.size() < 4)
        return 1;
    const auto coordinate = [axis](const Sample& s) { return axis == Axis::x ? s.p.x() : s.p.y(); };
    double forward = 0;
    double backward = 0;
    for (size_t k = 0; k + 3 < samples.size(); ++k) {
        const double dt = samples[k + 3].t - samples[k].t;
        if (!(dt > 0))
            continue;
        const double v = (coordinate(samples[k + 3]) - coordinate(samples[k])) / dt;
        if (v > 0)
            forward = std::max(forward, v);
        else
            backward = std::max(backward, -v);
    }
    const double peak = std::max(forward, backward);
    return peak > 50 ? std::min(forward, backward) / peak : 1;
}

// Returns the length of each swing, using the same hysteresis as reversals(). With h = 10, the
// values 0, 15, 3, 20 give 15, 12 and 17. The last entry is still growing, which callers must
// allow for.
std::vector<double> PointingTracker::swings(const std::vector<double>& values, double h)
{
    std::vector<double> result;
    if (values.size() < 2)
        return result;
    int direction = 0;
    double high = values.front();
    double low = values.front();
    double extreme = 0;
    double start = 0;
    for (const double v : values) {
        if (direction == 0) {
            high = std::max(high, v);
            low = std::min(low, v);
            if (high - low > h) {
                // The value that pushed the spread past h is itself the new high or low, so this
                // comparison tells the direction.
                direction = v == high ? 1 : -1;
                extreme = v;
                start = direction > 0 ? low : high;
            }
        } else if (direction > 0 ? v > extreme : v < extreme) {
            extreme = v;
        } else if (direction > 0 ? v < extreme - h : v > extreme + h) {
            result.push_back(std::abs(extreme - start));
            start = extreme;
            extreme = v;
            direction = -direction;
        }
    }
    if (direction != 0)
        result.push_back(std::abs(extreme - start));
    return result;
}

std::optional<QPointF> PointingTracker::principalAxis(const std::vector<QPointF>& points)
{
    if (points.size() < 3)
        return std::nullopt;
    QPointF mean;
    for (const QPointF& p : points)
        mean += p;
    mean /= static_cast<double>(points.size());
    double sxx = 0, syy = 0, sxy = 0;
    for (const QPointF& p : points) {
        const QPointF d = p - mean;
        sxx += d.x() * d.x();
        syy += d.y() * d.y();
        sxy += d.x() * d.y();
    }
    // Half the angle from the second moments gives the direction of greatest spread. Dividing them
    // by the count would not change it. Coinciding points give the x axis.
    const double a = std::atan2(2 * sxy, sxx - syy) / 2;
    return QPointF(std::cos(a), std::sin(a));
}

// Adds up signed turns, so a loop accumulates towards a full circle while bends to alternating
// sides cancel.
double PointingTracker::turning(const std::vector<QPointF>& points)
{
    if (points.empty())
        return 0;
    std::vector<QPointF> kept{points.front()};
    for (const QPointF& p : points) {
        // Steps shorter than 4 points have directions dominated by jitter, so they are merged into
        // longer ones.
        if (distance(kept.back(), p) >= 4)
            kept.push_back(p);
    }
    if (kept.size() < 3)
        return 0;
    constexpr double kLimit = 150.0 * kPi / 180.0;
    double total = 0;
    double previous = angleOf(kept[1] - kept[0]);
    for (size_t i = 2; i < kept.size(); ++i) {
        const double angle = angleOf(kept[i] - kept[i - 1]);
        const double d = wrapAngle(angle - previous);
        // A near reversal could take either sign and would swamp the sum, so it is skipped, yet
        // its new direction still becomes the reference.
        if (std::abs(d) < kLimit)
            total += d;
        previous = angle;
    }
    return total;
}

// Looks for sustained back-and-forth along dir, across it, and along the points' own main axis,
// then for three quarters of a circle of turning. The swing threshold applies to projections, so
// dir must have unit length.
bool PointingTracker::isWiggle(const std::vector<QPointF>& points, QPointF dir)
{
    const auto sustained = [&points](auto project) {
        std::vector<double> values;
        values.reserve(points.size());
        for (const QPointF& p : points)
            values.push_back(project(p));
        std::vector<double> closed = swings(values, 10);
        if (!closed.empty())
            closed.pop_back(); // the last swing is still open
        // Dying swings do not count: closed swings of 40, 30 and 28 pass, since 28 is at least
        // 25.5, but 40, 30 and 20 fail.
        return closed.size() >= 3 && closed.back() >= 0.85 * closed[closed.size() - 2];
    };
    if (sustained([dir](QPointF p) { return p.x() * dir.x() + p.y() * dir.y(); }))
        return true;
    if (sustained([dir](QPointF p) { return p.y() * dir.x() - p.x() * dir.y(); }))
        return true;
    if (const auto axis = principalAxis(points)) {
        if (sustained([a = *axis](QPointF p) { return p.x() * a.x() + p.y() * a.y(); }))
            return true;
    }
    return std::abs(turning(points)) >= 3 * kPi / 2;
}

double PointingTracker::pathLength(std::span<const GestureSample> g)
{
    return lengthOf(g);
}

// Smooths the points first so that jitter adds no length, then asks for a path more than twice its
// chord: 30 points of path with ends 10 apart curl.
bool PointingTracker::isCurling(std::span<const GestureSample> g, int from)
{
    if (from < 0 || static_cast<int>(g.size()) - from < 3)
        return false;
    std::vector<QPointF> smoothed;
    size_t windowStart = 0;
    QPointF windowSum;
    size_t windowEnd = 0; // one past the last sample in the sum
    // The window is filled from sample 0, so the first means also take in samples before from that
    // lie within 0.1 s.
    for (size_t i = static_cast<size_t>(from); i < g.size(); ++i) {
        // The mean of the points up to i that lie within 0.1 s before it.
        while (windowEnd <= i)
            windowSum += g[windowEnd++].p;
        while (g[i].t - g[windowStart].t > 0.1)
            windowSum -= g[windowStart++].p;
        smoothed.push_back(windowSum / static_cast<double>(windowEnd - windowStart));
    }
    const double len = pathLengthOf(smoothed.begin(), smoothed.end(), [](QPointF p) { return p; });
    return len >= 16 && 0.5 * len > distance(smoothed.front(), smoothed.back());
}

// Finds the last moment of real movement before a slow tail. There is no result if the gesture is
// too short, still moves at its last sample, or curls slowly in the tail.
std::optional<double> PointingTracker::settleTime(std::span<const GestureSample> g)
{
    if (g.empty() || g.back().t - g.front().t <= 0.3)
        return std::nullopt;
    // cumulative[i] = path length from sample 0 to i
    std::vector<double> cumulative(g.size(), 0.0);
    for (size_t i = 1; i < g.size(); ++i)
        cumulative[i] = cumulative[i - 1] + distance(g[i - 1].p, g[i].p);
    std::vector<std::optional<double>> speeds(g.size());
    size_t j = 0;
    for (size_t i = 1; i < g.size(); ++i) {
        while (g[i].t - g[j].t > 0.1)
            ++j;
        const double span = g[i].t - g[j].t;
        // Shorter spans give unreliable speeds, so those samples keep no value.
        if (span > 0.05)
            speeds[i] = (cumulative[i] - cumulative[j]) / span;
    }
    std::vector<double> known;
    for (const auto& s : speeds) {
        if (s)
            known.push_back(*s);
    }
    if (known.empty())
        return std::nullopt;
    std::sort(known.begin(), known.end());
    const size_t m = known.size();
    const double q = known[std::min(3 * m / 4, m - 1)];
    // The limit follows the gesture's own upper-quartile speed: 400 gives 60, while 1000 is capped
    // at 100. If it is 0, the last sample counts as moving and nothing settles.
    const double threshold = std::min(0.15 * q, 100.0);
    std::optional<size_t> lastMoving;
    for (size_t i = g.size(); i-- > 0;) {
        const bool moving = speeds[i] ? *speeds[i] >= threshold : threshold <= 0;
        if (moving) {
            lastMoving = i;
            break;
        }
    }
    if (!lastMoving || *lastMoving + 1 == g.size())
        return std::nullopt;
    if (isCurling(g, static_cast<int>(*lastMoving)))
        return std::nullopt;
    return g[*lastMoving].t;
}

std::optional<PointingTracker::Approach>
PointingTracker::approachCandidate(std::span<const Sample> trace)
{
    const size_t n = trace.size();
    if (n < 2)
        return std::nullopt;
    const Sample& last = trace.back();
    std::optional<size_t> start;
    double walked = 0;
    // Walks back through the last half second and keeps overwriting start, so the earliest
    // qualifying sample wins. For 300 points straight, a walk of 310 passes and one of 320 does
    // not.
    for (size_t k = n - 1; k-- > 0 && last.t - trace[k].t <= 0.5;) {
        walked += distance(trace[k].p, trace[k + 1].p);
        const double straight = distance(last.p, trace[k].p);
        if (straight >= 250 && straight >= 0.95 * walked)
            start = k;
    }
    if (!start)
        return std::nullopt;
    const size_t s = *start;
    size_t farthest = s;
    double reach = 0;
    for (size_t i = s; i < n; ++i) {
        const double d = distance(trace[i].p, trace[s].p);
        if (d > reach) {
            reach = d;
            farthest = i;
        }
    }
    size_t leadStart = s;
    while (leadStart > 0 && trace[s].t - trace[leadStart - 1].t <= 0.3)
        --leadStart;
    const QPointF leadIn = trace[s].p - trace[leadStart].p;
    const QPointF move = trace[farthest].p - trace[s].p;
    const double leadInLength = length(leadIn);
    // The 0.3 s before the move must not run against it, at an angle beyond about 107 degrees. For
    // a reach of 500 the lead-in counts only from 200 points.
    if (leadInLength >= std::max(80.0, 0.4 * reach) &&
        dot(leadIn, move) / (leadInLength * reach) < -0.3)
        return std::nullopt; // a reversal
    for (size_t j = 0; j < s; ++j) {
        if (trace[s].t - trace[j].t <= 2.0 &&
            distance(trace[j].p, trace[farthest].p) < std::max(120.0, 0.4 * reach))
            return std::nullopt; // a return to where the pointer was
    }
    const double moveLength = length(move);
    const QPointF dir = moveLength <= 1e-6 ? QPointF(1, 0) : move / moveLength;
    // The 0.05 s floor bounds the speed when the move spans very little time.
    return Approach{trace[farthest].t,
                    trace[farthest].p,
                    reach,
                    dir,
                    trace[s].t,
                    reach / std::max(trace[farthest].t - trace[s].t, 0.05)};
}

// Measures an approach again once the pointer has slowed below 30% of its speed, moving the end to
// where it really got. Start and speed carry over from the candidate.
std::optional<PointingTracker::Approach>
PointingTracker::extendApproach(const Approach& c, std::span<const Sample> trace)
{
    if (trace.empty())
        return std::nullopt;
    std::optional<size_t> base;
    for (size_t k = trace.size(); k-- > 0;) {
        if (trace[k].t <= c.start) {
            base = k;
            break;
        }
    }
    // The trace must still reach back to the start of the approach.
    if (!base)
        return std::nullopt;
    const double lastT = trace.back().t;
    size_t recent = trace.size() - 1;
    while (recent > 0 && lastT - trace[recent - 1].t <= 0.05)
        --recent;
    const double dt = lastT - trace[recent].t;
    // With no other sample in the last 0.05 s there is no current speed to judge.
    if (dt <= 0)
        return std::nullopt;
    const double speed = lengthOf(trace.subspan(recent)) / dt;
    if (!(speed < 0.3 * c.speed))
        return std::nullopt; // still moving fast
    const size_t k = *base;
    size_t m = k;
    double best = 0;
    for (size_t i = k + 1; i < trace.size(); ++i) {
        // Progress is measured along the approach direction only, so sideways drift does not move
        // the end. If nothing lies ahead, m stays at k and the distance test below rejects it.
        const double projection = dot(trace[i].p - trace[k].p, c.dir);
        if (projection > best) {
            best = projection;
            m = i;
        }
    }
    const double d = distance(trace[m].p, trace[k].p);
    if (d < 250)
        return std::nullopt;
    std::vector<QPointF> after;
    for (size_t i = m; i < trace.size(); ++i)
        after.push_back(trace[i].p);
    // Turning more than 60 degrees after the end means that another motion has begun there.
    if (std::abs(turning(after)) > kPi / 3)
        return std::nullopt;
    return Approach{trace[m].t, trace[m].p, d, (trace[m].p - trace[k].p) / d, c.start, c.speed};
}

} // namespace quillon
