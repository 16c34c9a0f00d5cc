// "--pointing-fling-grid": synthetic flings that overshoot their target and are corrected
// with a few small back-and-forth moves, which must never light the laser.

#include "diagnostics/pointing/PointingFlings.h"

#include "pointing/PointingTracker.h"

#include <cmath>

namespace quillon::diagnostics {

namespace {

// One corner of a path relative to the target: `along` is the distance past it in the fling
// direction, negative before arrival, and `side` the offset at right angles.
struct Keyframe
{
    double t, along, side;
};

const QPointF kTarget(1800, 1100);

// Holds the first key before its time and the last key after its time, and eases each pair
// between. The keys must rise in time and must not be empty, as the ends are read unconditionally.
motion::Path keyframePath(std::vector<Keyframe> keys, QPointF dir)
{
    return [keys = std::move(keys), dir](double t) {
        double along = keys.back().along;
        double side = keys.back().side;
        if (t <= keys.front().t) {
            along = keys.front().along;
            side = keys.front().side;
        } else {
            for (size_t i = 1; i < keys.size(); ++i) {
                if (t < keys[i].t) {
                    const Keyframe& a = keys[i - 1];
                    const Keyframe& b = keys[i];
                    const double s = motion::ease((t - a.t) / (b.t - a.t));
                    along = a.along + s * (b.along - a.along);
                    side = a.side + s * (b.side - a.side);
                    break;
                }
            }
        }
        // The side axis is `dir` turned a quarter turn: (0.8, 0.6) gives (-0.6, 0.8), so along 10
        // and side 0 is (1808, 1106).
        return kTarget + along * dir + side * QPointF(-dir.y(), dir.x());
    };
}

bool inQuietGrid(double overshoot, int corrections, double ratio, double perCorrection,
                 double drift)
{
    const bool enoughCorrections = ratio > 0.5 ? corrections > 1 : corrections == 4;
    return overshoot > 50 && drift > 0 && perCorrection == 0.16 && enoughCorrections;
}

bool lights(const GridCombination& combination, double sensitivity, bool switchOn)
{
    const ApproachGatingScope gating(switchOn);
    // Declared before the tracker so that it outlives the callback that refers to it.
    int recorded = 0;
    PointingTracker tracker;
    tracker.sensitivity = sensitivity;
    tracker.onGesture = [&recorded](double, double, QPointF, const auto&) { ++recorded; };
    // Time runs 0.8 s past the path while the position stays at its end, giving the tracker
    // samples of a pointer at rest.
    motion::forEachStep(combination.seconds + 0.8, kSimStep, [&](double t) {
        tracker.add(combination.path(std::min(t, combination.seconds)), t, true);
    });
    // The count is read after the flush, so a gesture reported only at that point counts too.
    tracker.flush({.ending = PointingTracker::Ending::cut});
    return recorded > 0;
}

} // namespace

std::vector<GridCombination> flingGrid(bool fullGrid)
{
    const std::pair<const char*, QPointF> directions[] = {{"横", {1, 0}}, {"斜", {0.8, 0.6}}};
    std::vector<GridCombination> grid;
    for (const double distance : {500.0, 1400.0})
        for (const double overshoot : {30.0, 80.0, 150.0})
            for (const int corrections : {1, 2, 4})
                for (const double ratio : {0.45, 0.8})
                    for (const double perCorrection : {0.08, 0.16, 0.25})
                        for (const double drift : {0.0, 20.0})
                            for (const auto& [word, dir] : directions) {
                                if (!fullGrid && !inQuietGrid(overshoot, corrections, ratio,
                                                              perCorrection, drift))
                                    continue;
                                std::vector<Keyframe> keys{{0.3, -distance, 0},
                                                           {0.6, overshoot, 0}};
                                // Corrections alternate sides of the target and shrink by `ratio`.
                                // Overshoot 80, ratio 0.45 and drift 20 give along -36 and side 9,
                                // then along 16.2 and side -4.05.
                                for (int j = 0; j < corrections; ++j) {
                                    const double size = std::pow(ratio, j + 1);
                                    const double sign = j % 2 == 0 ? -1 : 1;
                                    keys.push_back({keys.back().t + perCorrection,
                                                    sign * overshoot * size, -sign * drift * size});
                                }
                                keys.push_back({keys.back().t + perCorrection, 0, 0});
                                // Must be read before `keys` is moved into the path below. Two
                                // corrections of 0.16 s end at 0.92, the return to the target at
                                // 1.08, and the case at 1.28.
                                const double seconds = keys.back().t + 0.2;
                                grid.push_back(
                                    {QString::fromUtf8(word) +
                                         QString::asprintf(
                                             "甩 %.0fpt %.2fs 冲过头 %.0f 修正 %d 下×%.2f 每下 "
                                             "%.2fs 旁带 %.0f",
                                             distance, 0.3, overshoot, corrections, ratio,
                                             perCorrection, drift),
                                     seconds, keyframePath(std::move(keys), dir)});
                            }
    return grid;
}

int runPointingFlingGrid(bool printEach, bool fullGrid, const LineSink& out)
{
    const std::vector<GridCombination> grid = flingGrid(fullGrid);
    // The short grid runs only with the switch on, so `lit[0]` stays zero and the summary leaves
    // it out.
    const std::vector<bool> switchValues =
        fullGrid ? std::vector<bool>{false, true} : std::vector<bool>{true};
    // lit[switch on][sensitivity 0.5 or 1]
    int lit[2][2] = {{0, 0}, {0, 0}};
    for (const GridCombination& combination : grid) {
        for (const int level : {0, 1}) {
            const double sensitivity = level == 0 ? 0.5 : 1.0;
            for (const bool switchOn : switchValues) {
                if (!lights(combination, sensitivity, switchOn))
                    continue;
                ++lit[switchOn][level];
                if (printEach)
                    out(QStringLiteral("  ") + combination.name +
                        QString::asprintf(" 灵敏度 %.2f：", sensitivity) +
                        (switchOn ? QStringLiteral("认甩过来也") : QStringLiteral("不认甩过来时")) +
                        QStringLiteral("亮了"));
            }
        }
    }
    // The switch is static and outlives this run, so it is left on for whatever uses a tracker
    // next.
    PointingTracker::approachGating = true;
    const bool anyOn = lit[1][0] + lit[1][1] > 0;
    QString summary =
        (anyOn ? QStringLiteral("  ✗ ") : QStringLiteral("  ✓ ")) +
        QStringLiteral("冲过头修正的 %1 种组合，灵敏度 0.5 / 1 各亮了几种：认甩过来 %2/%3")
            .arg(grid.size())
            .arg(lit[1][0])
            .arg(lit[1][1]);
    if (fullGrid)
        summary += QStringLiteral("，不认（改动前） %1/%2").arg(lit[0][0]).arg(lit[0][1]);
    else
        summary += QStringLiteral("（改动前的对比见 --pointing-fling-grid）");
    out(summary);
    // Only runs with the switch on decide the result. `pointingSimFlings` adds it to its failures,
    // so the whole grid weighs as one case.
    return anyOn ? 1 : 0;
}

} // namespace quillon::diagnostics
