#pragma once
// The shared machinery of the pointing simulations: a motion run through a fresh tracker with
// the laser's lit state recorded sample by sample, the check that recordings and lit spans
// agree, the row texts, and the column padding of the printed tables.

#include "pointing/SyntheticMotion.h"

#include <QPointF>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillon::diagnostics {

// Where a section writes its lines: standard output for the command, a buffer for tests.
using LineSink = std::function<void(const QString& line)>;
LineSink standardOutput();

inline constexpr double kSimStep = 1.0 / 120;
// The sensitivities of the slider, in order.
inline const std::vector<double> kSensitivityLadder{0, 1.0 / 3, 0.5, 2.0 / 3, 5.0 / 6, 1};

struct SimMotion
{
    QString name;
    double seconds = 0;
    motion::Path path; // sampled at min(t, seconds)
};

struct TimeRange
{
    double lower;
    double upper;
};

struct LaserRun
{
    struct Recording
    {
        double s, e, at;
        QPointF c;
    };
    struct Missed
    {
        double s, e, at;
    };
    std::vector<Recording> gestures;
    std::vector<TimeRange> lit;
    std::vector<TimeRange> showing;
    std::vector<Missed> unshown;
    std::optional<double> onset;
    double last = 0;
    std::vector<double> cuts;
    std::vector<double> ends;
};

// Runs `path` (sampled at the time itself) through a fresh tracker for `duration` seconds;
// a press cuts the current pointing, another event (a scroll) ends it without a cut.
LaserRun simulateLaser(const motion::Path& path, const std::vector<double>& presses,
                       const std::vector<double>& otherEvents, double duration, double sensitivity,
                       double dt = kSimStep);
// The number of recordings of a plain run of the motion for its length plus `extra` seconds.
int plainRunCount(const SimMotion& motion, double extra, double sensitivity);

// The first disagreement between the recordings and the lit spans, or nothing.
std::optional<QString> pointingSimMismatches(const LaserRun& run, double dt = kSimStep);

QString pointingSimRecordingsText(const LaserRun& run);
QString pointingSimMissedLightsText(const LaserRun& run);
QString pointingSimLitSpansText(const LaserRun& run);
// Recordings, "，", lit spans.
QString recordingsAndLights(const LaserRun& run);

// The text followed by spaces up to `width` display columns (at least one space); scalars
// above U+10FF take two columns.
QString padToColumn(const QString& text, int width);
int displayWidth(const QString& text);
// The text padded with spaces, or cut, to exactly `length` characters.
QString fitCell(const QString& text, int length = 16);
QString ladderHeader(const QString& label);

// "  ✓ " or "  ✗ ", the label padded to 52 columns and the detail; a failure counts one.
void pointingSimPrintCase(const LineSink& out, const QString& label, bool ok, const QString& text,
                          int& failures);

// Restores the tracker's approach handling when the scope ends.
class ApproachGatingScope
{
public:
    explicit ApproachGatingScope(bool on);
    ~ApproachGatingScope();
    ApproachGatingScope(const ApproachGatingScope&) = delete;
    ApproachGatingScope& operator=(const ApproachGatingScope&) = delete;
};

} // namespace quillon::diagnostics
