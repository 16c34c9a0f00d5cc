#pragma once
// The fixed motions and expectations of "--pointing-sim": ordinary mouse use, pointing
// gestures, slow sweeps, tremor margins and long moves, the recorded traces they replay, the
// expected recordings at sensitivity 0.5 and the baseline counts of the earlier tracker.

#include "diagnostics/pointing/PointingSimRun.h"
#include "pointing/SyntheticMotion.h"

#include <QHash>
#include <QPointF>
#include <QString>

#include <optional>
#include <vector>

namespace quillon::diagnostics::pointingsim {

// The resting centre of every synthetic motion.
inline const QPointF kCentre{800, 500};

std::vector<SimMotion> ordinaryMotions();
std::vector<SimMotion> pointingMotions();
std::vector<SimMotion> slowSweeps();
// The ordinary motions, then the pointing motions (the detection check).
std::vector<SimMotion> detectionMotions();
// Those followed by the slow sweeps (the baseline check).
std::vector<SimMotion> baselineMotions();
// Each margin motion lasts 6 s; those with jitter draw from the generator once per sample.
std::vector<SimMotion> marginMotions(motion::Jitter& jitter);
std::vector<SimMotion> longMoves();

// A resting hand: tremor of amplitude A plus half as much jitter.
motion::Path restingHand(double amplitude, motion::Jitter& jitter);
// 25 points at 2.5 Hz until the hand stops.
motion::Path wiggle25(double stop);

struct Expect
{
    std::vector<TimeRange> ends;
    std::optional<QPointF> center;
    double tol = 20;
};
QHash<QString, Expect> expectations();

// Motion name → one digit per ladder sensitivity: the recordings of the earlier tracker.
QHash<QString, QString> baselineCounts();

// Recorded traces.
extern const std::vector<motion::TracePoint> kTraceH2s7;
extern const std::vector<motion::TracePoint> kTraceNdt3;

} // namespace quillon::diagnostics::pointingsim
