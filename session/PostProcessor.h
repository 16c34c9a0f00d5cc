#pragma once
// The session post-processing. So far: the geometry that ties an input event to a screenshot
// (pixel coordinates, the points of a pointing gesture, the crop and the drawn trail) and the
// choice of the events that become action lines.

#include "pointing/InputEvent.h"

#include <QPointF>
#include <QRectF>

#include <vector>

namespace quillon {

class PostProcessor
{
public:
    // [t, x, y] with x and y fractions of the display; entries of fewer than three numbers are
    // skipped by the selections below.
    using PathEntry = std::vector<double>;

    // The event in pixels of a width × height image (or of its own `screenSize`), times to 0.01 s.
    static InputEvent scaleEvent(const InputEvent& event, double width, double height);
    // The path entries within the event's time span.
    static std::vector<PathEntry> spanPath(const InputEvent& event);
    // The path of a pointing gesture, without the straight move that brought the pointer there.
    static std::vector<PathEntry> gesturePath(const InputEvent& event, double width, double height);
    // The crop of the event's shot, in whole pixels: its points with a margin of
    // max(60, 1/5 of their extent), at least a third of the image on each side.
    static QRectF shotCrop(const InputEvent& event, int width, int height);
    // The entries drawn as the trail of the event's shot.
    static std::vector<PathEntry> trailPoints(const InputEvent& event, double width, double height);
    // The number of trailing entries after the last corner when they run straight for 50 px.
    static int straightTail(const std::vector<PathEntry>& entries, double width, double height);
    static double boxArea(const std::vector<QPointF>& points);
    // Total turning of a polyline in full turns.
    static double turnCount(const std::vector<QPointF>& points);

    // The ascending indices of the events the session file lists as action lines, for positions
    // measured on a width × height frame. Every candidate is weighed against every later one.
    static std::vector<int> listedEvents(const std::vector<InputEvent>& events, double width,
                                         double height);
};

} // namespace quillon
