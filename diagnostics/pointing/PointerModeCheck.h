#pragma once
// "--pointer-mode-check": the hold-key pointer mode on scripted keyboard timelines with a fake
// clock, the default hold key and its collisions with talk shortcuts, the click hints, the
// recording rule for clicks, and what a hold records on release.

#include "diagnostics/pointing/PointingSimRun.h"
#include "pointing/GestureShape.h"
#include "pointing/PointerHoldKey.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quillon::diagnostics {

struct ScriptedKey
{
    char kind; // 'f': the modifier flags changed to `value`; 'k': a key press of code `value`
    std::uint64_t value;
    double time;
};

struct DriveResult
{
    std::vector<double> starts, ends, cancels;
};

DriveResult driveHoldKey(PointerHoldKey key, std::uint64_t talkFlags,
                         std::optional<std::uint16_t> talkKeyCode,
                         const std::vector<ScriptedKey>& script,
                         std::function<std::uint64_t(double clock)> physicalFlags = {},
                         double duration = 1.5);
// "(starts: [...], ends: [...], cancels: [...])" with times in shortest round-trip form.
QString driveText(const DriveResult& result);

std::vector<GestureShape::TimedPoint> samplePolyline(const std::vector<QPointF>& points,
                                                     double start, double duration);

struct ModeCheckCase
{
    QString group; // printed before the first case of a group
    QString name;
    std::function<std::pair<bool, QString>()> run; // passed, detail
};
std::vector<ModeCheckCase> pointerModeCases();

// Prints every case, each group's heading before its first case, and the summary ("全部通过" or
// the count of failures); true when every case passed.
bool printCaseChecks(const std::vector<ModeCheckCase>& cases, const LineSink& out);
bool runPointerModeCheck(const LineSink& out);

} // namespace quillon::diagnostics
