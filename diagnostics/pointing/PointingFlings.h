#pragma once
// Flings onto a target: overshoots and corrections must never record, a shake right after a
// fling must record once and light on time. Also the fling-and-correction grid of
// "--pointing-fling-grid".

#include "diagnostics/pointing/PointingSimRun.h"

#include <QRectF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon::diagnostics {

struct FlingCase
{
    QString name;
    double seconds = 0;
    motion::Path f;
    bool lit = false;  // must light the laser
    double runEnd = 0; // when the fling ends and the shake begins
    QRectF display{0, 0, 1920, 1200};
};

struct FlingRun
{
    int gestures = 0;
    std::optional<double> onset; // the first sample after which the laser was lit
};

std::vector<FlingCase> flingCases();
std::vector<FlingCase> bigCircleCases();
FlingRun pointingSimFlingRun(const FlingCase& flingCase, bool switchOn, double sensitivity);

// The messages of one case of the first section (empty when it passes) and its printed line.
struct FlingResult
{
    QStringList messages;
    QString line;
};
FlingResult checkFling(const FlingCase& flingCase);
FlingResult checkBigCircle(const FlingCase& flingCase);

// One grid combination: a fling of `distance` that overshoots and is corrected.
struct GridCombination
{
    QString name;
    double seconds = 0;
    motion::Path path;
};
std::vector<GridCombination> flingGrid(bool fullGrid);
// 0 when no run with the fling handling on lit the laser, else 1.
int runPointingFlingGrid(bool printEach, bool fullGrid, const LineSink& out);

} // namespace quillon::diagnostics
