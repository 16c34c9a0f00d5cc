/*
 * Builds motions as closures that own copies of their data, so a path can outlive its builder's
 * arguments and be evaluated at times in any order. withTremor and frozenAt wrap one path in
 * another, and nesting matters: frozenAt outside withTremor stops the shake as well, while the
 * other way round the resting pointer still trembles. Jitter is the one piece with mutable state,
 * so its results depend on how many draws came before.
 */
#include "pointing/SyntheticMotion.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace quillon::motion {

namespace {

constexpr double kTwoPi = 2 * std::numbers::pi;

// The weights 0.5, 0.3 and 0.2 add up to 1, which bounds the sum; changing one of them changes
// what `amplitude` means in withTremor.
double tremorWave(double u)
{
    return 0.5 * std::sin(kTwoPi * 2.3 * u) + 0.3 * std::sin(kTwoPi * 5.1 * u + 1) +
           0.2 * std::sin(kTwoPi * 10.7 * u + 2);
}

} // namespace

double ease(double u)
{
    const double s = std::clamp(u, 0.0, 1.0);
    // Slope is zero at both ends, so eased legs join without a jump in speed. For u = 0.5 this
    // gives 0.125 · (10 − 7.5 + 1.5) = 0.5.
    return s * s * s * (10 - 15 * s + 6 * s * s);
}

QPointF tremor(double t)
{
    return {tremorWave(t), tremorWave(t + 0.37)};
}

double Jitter::next()
{
    // Unsigned overflow wraps, which supplies the generator's modulus of 2^64.
    m_state = m_state * 6364136223846793005ULL + 1442695040888963407ULL;
    // The top 53 bits fill a double's precision exactly; the dropped low bits are the weakest of
    // such a generator. Scaling gives [0, 1), then [−1, 1).
    return static_cast<double>(m_state >> 11) * 0x1.0p-53 * 2 - 1;
}

QPointF Jitter::nextPoint()
{
    const double x = next();
    return {x, next()};
}

Path tracePath(std::vector<TracePoint> trace)
{
    // The trace must hold at least one point and be sorted by time.
    return [trace = std::move(trace)](double t) {
        const auto point = [](const TracePoint& p) { return QPointF(p.x, p.y); };
        if (t <= trace.front().t)
            return point(trace.front());
        for (size_t i = 1; i < trace.size(); ++i) {
            if (t <= trace[i].t) {
                const TracePoint& a = trace[i - 1];
                const TracePoint& b = trace[i];
                const double f = b.t > a.t ? (t - a.t) / (b.t - a.t) : 1.0;
                return point(a) + (point(b) - point(a)) * f;
            }
        }
        return point(trace.back());
    };
}

Path circle(QPointF centre, double radius, double turnsPerSecond)
{
    return [=](double t) {
        const double phi = kTwoPi * turnsPerSecond * t;
        return centre + radius * QPointF(std::cos(phi), std::sin(phi));
    };
}

Path keyPointPath(std::vector<KeyPoint> keys, QPointF anchor, QPointF dir)
{
    // Needs at least one key, in time order. `d` is a true distance when `dir` has unit length.
    return [keys = std::move(keys), anchor, dir](double t) {
        double d = keys.back().d;
        if (t <= keys.front().t) {
            d = keys.front().d;
        } else {
            for (size_t i = 1; i < keys.size(); ++i) {
                if (t <= keys[i].t) {
                    const KeyPoint& a = keys[i - 1];
                    const KeyPoint& b = keys[i];
                    // The earlier tests leave a.t < t ≤ b.t, so the divisor is above zero even
                    // when two keys share a time.
                    d = a.d + (b.d - a.d) * ease((t - a.t) / (b.t - a.t));
                    break;
                }
            }
        }
        return anchor + d * dir;
    };
}

Path withTremor(Path path, double amplitude)
{
    return
        [path = std::move(path), amplitude](double t) { return path(t) + amplitude * tremor(t); };
}

std::pair<Path, double> strokePath(std::vector<QPointF> points, std::vector<double> durations,
                                   QPointF origin, double start)
{
    // Start 0.3 with durations 0.5 and 0.4 gives times 0.3, 0.8 and 1.2. `points` needs one entry
    // more than `durations`, because times[i] belongs to points[i].
    std::vector<double> times{start};
    for (const double d : durations)
        times.push_back(times.back() + d);
    const double end = times.back();
    Path path = [points = std::move(points), times, origin](double t) {
        if (t <= times.front())
            return origin + points.front();
        for (size_t i = 1; i < times.size(); ++i) {
            if (t <= times[i]) {
                const double u = ease((t - times[i - 1]) / (times[i] - times[i - 1]));
                return origin + points[i - 1] + (points[i] - points[i - 1]) * u;
            }
        }
        return origin + points.back();
    };
    return {std::move(path), end};
}

Path frozenAt(Path path, double stop)
{
    return [path = std::move(path), stop](double t) { return path(std::min(t, stop)); };
}

void forEachStep(double limit, double step, const std::function<void(double t)>& sample)
{
    // `step` must be positive or the loop does not end. Rounding adds up: limit 0.3 with step 0.1
    // samples 0, 0.1 and 0.2, as the third sum lands just above 0.3.
    for (double t = 0; t <= limit; t += step)
        sample(t);
}

} // namespace quillon::motion
