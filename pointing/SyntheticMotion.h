#pragma once

#include <QPointF>

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

// Deterministic pointer motions for the pointing simulations and tests: eases, hand tremor,
// seeded jitter, recorded traces, key-point flings and drawn strokes. All pure functions of
// time except the jitter generator, whose sequence is fixed by its seed.
namespace quillon::motion {

// A pointer position as a function of time in seconds.
using Path = std::function<QPointF(double t)>;

// The smooth step 10u³ − 15u⁴ + 6u⁵ of u clamped to [0, 1].
double ease(double u);

// The hand-tremor wave Tx(t) and its companion Ty(t) = Tx(t + 0.37), each within about ±1.
QPointF tremor(double t);

// A 64-bit linear congruential generator giving values in [−1, 1).
class Jitter
{
public:
    explicit Jitter(std::uint64_t seed)
        : m_state(seed)
    {
    }
    double next();
    QPointF nextPoint(); // x drawn first, then y

private:
    std::uint64_t m_state;
};

// A recorded trace (t, x, y): held at its ends, linear in between.
struct TracePoint
{
    double t, x, y;
};
Path tracePath(std::vector<TracePoint> trace);

// A circle of radius r around `centre` at `turnsPerSecond`.
Path circle(QPointF centre, double radius, double turnsPerSecond);

// Distances along a direction, eased between key points (time, distance): anchor + d·dir.
struct KeyPoint
{
    double t, d;
};
Path keyPointPath(std::vector<KeyPoint> keys, QPointF anchor, QPointF dir);

Path withTremor(Path path, double amplitude);

// A stroke through `points` (relative to `origin`), eased leg by leg, pausing at each vertex;
// the first leg starts at `start`. Gives the path and the time the last leg ends.
std::pair<Path, double> strokePath(std::vector<QPointF> points, std::vector<double> durations,
                                   QPointF origin = {800, 500}, double start = 0.3);

// The path evaluated at min(t, stop): the pointer rests once the motion is over.
Path frozenAt(Path path, double stop);

// Calls `sample(t)` for t = 0, step, 2·step, … (by repeated addition) while t ≤ limit.
void forEachStep(double limit, double step, const std::function<void(double t)>& sample);

} // namespace quillon::motion
