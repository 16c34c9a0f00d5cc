#pragma once
// The laser trail of one overlay: recent cursor positions eased in and out with the laser's
// presence and the cursor's speed, faded by age and length, smoothed by a centripetal
// Catmull-Rom spline and drawn as three filled ribbons (glow, beam, core). Points are in the
// overlay's own coordinates (its display's top-left corner at the origin, y downwards); times
// are seconds on the caller's clock.

#include <QPainterPath>
#include <QPointF>

#include <array>
#include <optional>
#include <vector>

class QPainter;

namespace quillon {

struct TrailSample
{
    QPointF p;
    double alpha = 1;
};

struct TrailPaths
{
    QPainterPath glow;
    QPainterPath beam;
    QPainterPath core;
};

class PointerTrail
{
public:
    static constexpr double kTrailLife = 0.25;
    static constexpr double kTrailMaxLength = 240;
    static constexpr double kLongestStep = 0.1;

    struct Point
    {
        double t;
        QPointF p;
    };

    void update(bool lit, QPointF cursor, double now);
    // Empties the trail and puts the presence to 0.
    void clear();

    // The fading trail at `now`, oldest first.
    std::vector<TrailSample> samples(double now) const;
    // The group opacity: 0.6 to 0.9 of the presence, by speed.
    double opacity() const { return m_opacity; }
    double presence() const { return m_presence; }
    double speed() const { return m_speed; }
    const std::vector<Point>& points() const { return m_points; }

    static std::vector<TrailSample> smooth(const std::vector<TrailSample>& samples);
    // The three ribbons of the samples (smoothed first); none for no samples.
    static std::optional<TrailPaths> paths(const std::vector<TrailSample>& samples,
                                           double widthScale);
    // Fills the ribbons in the current pointer colour (PointerColor::laserColors).
    static void draw(QPainter& painter, const std::vector<TrailSample>& samples, double widthScale);

private:
    std::vector<Point> m_points;
    double m_presence = 0;
    double m_speed = 0;
    double m_opacity = 0;
    std::optional<QPointF> m_lastCursor;
    std::optional<double> m_lastNow;
};

} // namespace quillon
