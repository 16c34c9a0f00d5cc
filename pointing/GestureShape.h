#pragma once

#include <QPointF>
#include <QString>
#include <QStringView>

#include <optional>
#include <vector>

namespace quillon {

struct PointingGesture;

// A symbol drawn with the mouse: a check mark, a cross or an arrow. Points are global screen
// points with y growing downwards, so "higher on the screen" means a smaller y.
class GestureShape
{
public:
    enum Value { check, cross, arrow };

    struct Match
    {
        Value shape;
        std::optional<QPointF> anchor; // the tip of an arrow
        std::vector<QPointF> vertices;
    };

    // One mouse sample of a span (the hold-key mode hands these to recognizeSpan).
    struct TimedPoint
    {
        double t;
        QPointF p;
    };

    constexpr GestureShape(Value value)
        : m_value(value)
    {
    }
    constexpr operator Value() const { return m_value; }

    static std::optional<GestureShape> fromRawValue(QStringView raw);
    QString rawValue() const;

    static std::optional<Match> recognize(const std::vector<QPointF>& path);
    // The samples between two times as a pointing gesture (the hold-key mode's record of a hold).
    static std::optional<PointingGesture> recognizeSpan(const std::vector<TimedPoint>& samples,
                                                        double start, double end);

    static std::vector<QPointF> resample(const std::vector<QPointF>& path, double spacing);
    static std::vector<QPointF> simplify(const std::vector<QPointF>& path, double tolerance);
    static std::vector<QPointF> mergeShortSegments(std::vector<QPointF> path, double minLength);
    static double maxDeviation(const std::vector<QPointF>& resampled,
                               const std::vector<QPointF>& vertices);
    static std::optional<Match> matchCheck(const std::vector<QPointF>& v);
    static std::optional<Match> matchCross(const std::vector<QPointF>& v);
    static std::optional<Match> matchArrow(const std::vector<QPointF>& v);

private:
    Value m_value;
};

} // namespace quillon
