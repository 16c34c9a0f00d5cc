#pragma once
// "--pointing-sim": a fixed battery of synthetic and recorded pointer motions run through the
// pointing tracker in simulated time. Each section prints its rows to the sink and returns its
// failures; the per-case checks are exposed so that the test suite runs the same cases.

#include "diagnostics/pointing/PointingSimCases.h"
#include "diagnostics/pointing/PointingSimRun.h"

#include <QString>
#include <QStringList>

namespace quillon::diagnostics {

// The whole command; returns the exit status.
int runPointingSim(const LineSink& out);

// Section 1, report only: the highest level and the recordings of each ordinary motion.
void pointingSimSliderTable(const LineSink& out);
QString sliderCell(const SimMotion& motion, double sensitivity);

// Section 2: the end and centre of each recording at sensitivity 0.5.
struct DetectionResult
{
    QString row;
    QStringList faults;
};
DetectionResult checkDetection(const SimMotion& motion,
                               const QHash<QString, pointingsim::Expect>& table);
int pointingSimDetection(const LineSink& out);

// Section 3: a resting, trembling hand is never taken for pointing.
int pointingSimTremor(const LineSink& out);
// Section 4, report only: how close stronger tremor and small strokes come.
void pointingSimTremorMargins(const LineSink& out);

// Section 5: no motion records more often than the earlier tracker, and every recording
// matches a lit span.
struct BaselineResult
{
    int recordings = 0;
    int unshown = 0;
    std::optional<QString> excess; // recorded more often than the baseline
    bool fewer = false;
    std::optional<QString> mismatch;
    std::vector<double> oldLitLengths; // of the showing ranges holding a recording's start
};
BaselineResult checkBaseline(const SimMotion& motion, double sensitivity,
                             const QHash<QString, QString>& baseline);
int pointingSimBaseline(const LineSink& out);

// Section 6: the laser and the recordings agree at the edges of the timing rules.
int pointingSimLaserTiming(const LineSink& out);
// Section 7: long fast moves, long arcs and a still mouse never light the laser up to 0.5.
struct LongMoveResult
{
    QStringList faults;
    QStringList higherCounts;
};
LongMoveResult checkLongMove(const SimMotion& motion);
int pointingSimLongMoves(const LineSink& out);

// The three scenario groups at the end.
int pointingSimFlings(const LineSink& out);
int pointingSimShapes(const LineSink& out);
int pointingSimShotCrop(const LineSink& out);

} // namespace quillon::diagnostics
