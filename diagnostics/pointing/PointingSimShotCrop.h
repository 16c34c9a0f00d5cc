#pragma once
// The screenshot of a pointing: its crop covers the trail less the straight move-in, with a
// margin of max(60 px, a fifth of the trail), and the trail drawn on it is the pointing's own.

#include "diagnostics/pointing/PointingSimRun.h"
#include "pointing/InputEvent.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace quillon::diagnostics {

struct CropCase
{
    QString name;
    InputEvent ev;
    std::vector<std::vector<double>> mustCover; // [t, x, y] as fractions of 1920 × 1080
    std::vector<std::vector<double>> mustNot;
};

std::vector<CropCase> cropCases();

struct CropResult
{
    QStringList messages;
    QString line;
};
CropResult checkCrop(const CropCase& cropCase);

// A circle drawn with the tracker; `recorded` is false when the tracker never lit for it.
struct CircleCrop
{
    bool recorded = false;
    QStringList messages;
    QString line;
};
CircleCrop checkCircleCrop(double radius, double turnsPerSecond, double turns);

// A trail that ended before the laser lit is still drawn.
std::pair<bool, QString> checkEarlyTrail();

} // namespace quillon::diagnostics
