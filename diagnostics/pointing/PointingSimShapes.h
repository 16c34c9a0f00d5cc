#pragma once
// Drawn ticks, crosses and arrows, and strokes that are none of them, recognised directly and
// through the tracker; and the action lines of shaped pointings.

#include "diagnostics/pointing/PointingSimRun.h"
#include "pointing/GestureShape.h"
#include "pointing/InputEvent.h"

#include <QPointF>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace quillon::diagnostics {

struct ShapeCase
{
    QString name;
    motion::Path f;
    double seconds = 0;
    std::optional<GestureShape> expect;
    std::optional<QPointF> tip; // of an arrow
};

std::vector<ShapeCase> shapeCases();

struct ShapeResult
{
    QStringList messages;
    QString line;
};
ShapeResult checkShape(const ShapeCase& shapeCase);

// The eight pointing events of the action-line check with their expected texts.
struct ActionLineCase
{
    InputEvent event;
    QString expected;
};
std::vector<ActionLineCase> actionLineCases();
// Whether every event reads as expected, and the printed line.
std::pair<bool, QString> checkActionLines();

} // namespace quillon::diagnostics
