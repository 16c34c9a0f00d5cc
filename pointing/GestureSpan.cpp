// The record of one hold of the pointer key: the samples between its start and end as a
// pointing gesture.

#include "pointing/Geometry.h"
#include "pointing/GestureShape.h"
#include "pointing/PointingGesture.h"

namespace quillon {

std::optional<PointingGesture> GestureShape::recognizeSpan(const std::vector<TimedPoint>& samples,
                                                           double start, double end)
{
    constexpr double kSlack = 1e-9;
    std::vector<TimedPoint> span;
    for (const TimedPoint& s : samples) {
        if (start - kSlack <= s.t && s.t <= end + kSlack)
            span.push_back(s);
    }
    if (span.empty())
        return std::nullopt;

    double total = 0;
    QPointF weighted;
    for (size_t i = 1; i < span.size(); ++i) {
        const double step = distance(span[i - 1].p, span[i].p);
        total += step;
        weighted += step * (span[i - 1].p + span[i].p) / 2.0;
    }
    const QPointF centre = total > 1 ? weighted / total : span.back().p;

    std::vector<QPointF> points;
    for (const TimedPoint& s : span)
        points.push_back(s.p);
    const std::optional<Match> match = recognize(points);

    PointingGesture gesture;
    gesture.start = start;
    gesture.end = std::max(start, end);
    gesture.center = centre;
    for (size_t i = 0; i < span.size(); ++i) {
        const bool last = i + 1 == span.size();
        if (gesture.path.empty() || span[i].t - gesture.path.back()[0] >= 0.05 || last)
            gesture.path.push_back({span[i].t, span[i].p.x(), span[i].p.y()});
    }
    if (match)
        gesture.shape = match->shape;
    gesture.at = (match && match->anchor) ? *match->anchor : centre;
    return gesture;
}

} // namespace quillon
