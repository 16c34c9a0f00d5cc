#pragma once

#include "pointing/GestureShape.h"

#include <QPointF>

#include <optional>
#include <vector>

namespace quillon {

// One sample of a recorded path: [t, x, y].
using PathSample = std::vector<double>;

// One delivered pointing gesture (a tracker's pointing or the span of a held pointer key).
struct PointingGesture
{
    double start = 0; // the moment the laser first lit for it
    double end = 0;
    QPointF center;
    std::vector<PathSample> path; // [t, x, y] at least 0.05 s apart
    std::optional<GestureShape> shape;
    QPointF at; // the point it designates: an arrow's tip, else the centre
};

} // namespace quillon
