// The event drawn onto its screenshot: a ring on a click, the path of a drag, the laser trail of
// a pointing, in the user's pointer colour.

#include "session/PostProcessor.h"

#include "pointing/PointerColor.h"
#include "pointing/PointerTrail.h"

#include <QPainter>
#include <QPainterPath>

namespace quillon {

namespace {

// The sizes up to kPointCoreDot are diameters and stroke widths in pixels of the image drawn on,
// not fractions of it, so a mark has the same pixel size on a small screenshot as on a large one.
constexpr double kClickRing = 44;
constexpr double kClickRingWidth = 4;
constexpr double kClickDot = 8;
constexpr double kDragLineWidth = 3;
constexpr double kDragStartDot = 14;
constexpr double kDragEndRing = 24;
constexpr double kPointGlowDot = 22;
constexpr double kPointBeamDot = 12;
constexpr double kPointCoreDot = 5;
constexpr double kPointGlowAlpha = 0.3;
// The overlay's trail, drawn wider on a screenshot.
constexpr double kTrailWidthScale = 1.8;
// The oldest point of a trail is drawn at this level, the newest at 1.
constexpr double kTrailFirstLevel = 0.25;

// The painter keeps its pen and brush between calls, so both helpers set both; with the pen left
// on, a disc would also get the outline of the mark before it.
void disc(QPainter& painter, QPointF centre, double diameter, const QColor& colour)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

// The stroke is centred on the outline: a click ring of 44 with a width of 4 reaches 46 pixels
// across and leaves 40 free inside.
void ring(QPainter& painter, QPointF centre, double diameter, double width, const QColor& colour)
{
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, diameter / 2, diameter / 2);
}

// Callers must have checked that the entry holds three numbers. {2.0, 0.5, 0.25} on 1920 × 1080
// gives (960, 270).
QPointF pixel(const std::vector<double>& entry, double width, double height)
{
    return {entry[1] * width, entry[2] * height};
}

void drawMarks(QPainter& painter, const InputEvent& event, double width, double height)
{
    const PointerColor colour = PointerColor::current();
    const QColor mark = colour.markColor();
    switch (event.kind) {
    case InputEvent::Kind::click: {
        const QPointF at(event.x * width, event.y * height);
        ring(painter, at, kClickRing, kClickRingWidth, mark);
        disc(painter, at, kClickDot, mark);
        return;
    }
    case InputEvent::Kind::drag: {
        std::vector<QPointF> path;
        for (const std::vector<double>& entry :
             event.path.value_or(std::vector<std::vector<double>>{}))
            if (entry.size() >= 3)
                path.push_back(pixel(entry, width, height));
        // A drag with fewer than two usable entries gets no mark at all, not even the start dot.
        if (path.size() < 2)
            return;
        QPen line(colour.dragLineColor(), kDragLineWidth);
        line.setCapStyle(Qt::RoundCap);
        line.setJoinStyle(Qt::RoundJoin);
        painter.setPen(line);
        painter.setBrush(Qt::NoBrush);
        painter.drawPolyline(path.data(), int(path.size()));
        // Drawn after the line so that they lie over its ends; the filled dot tells the start from
        // the open ring at the end.
        disc(painter, path.front(), kDragStartDot, mark);
        ring(painter, path.back(), kDragEndRing, kDragLineWidth, mark);
        return;
    }
    case InputEvent::Kind::point: {
        const std::vector<PostProcessor::PathEntry> entries =
            PostProcessor::trailPoints(event, width, height);
        std::vector<TrailSample> points;
        for (const PostProcessor::PathEntry& entry : entries)
            if (entry.size() >= 3)
                points.push_back({pixel(entry, width, height), 1});
        if (points.size() < 2)
            return;
        // The level rises evenly with the index: four points get 0.25, 0.5, 0.75 and 1. The check
        // for two points above keeps the divisor from being zero.
        for (size_t i = 0; i < points.size(); ++i)
            points[i].alpha =
                kTrailFirstLevel + (1 - kTrailFirstLevel) * double(i) / double(points.size() - 1);
        colour.laserColors(painter, points, kTrailWidthScale);
        QColor glow = colour.color();
        glow.setAlphaF(float(kPointGlowAlpha));
        // From the largest to the smallest, since each disc covers the middle of the one before.
        disc(painter, points.back().p, kPointGlowDot, glow);
        disc(painter, points.back().p, kPointBeamDot, colour.color());
        disc(painter, points.back().p, kPointCoreDot, colour.coreColor());
        return;
    }
    case InputEvent::Kind::scroll:
    case InputEvent::Kind::hover:
    case InputEvent::Kind::move:
        return;
    }
}

} // namespace

QImage PostProcessor::drawTrail(const QImage& image, const InputEvent& event)
{
    QImage marked = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // The conversion gives a null image for a null input or when memory runs out; nothing can be
    // painted on that, so the caller gets its image back unmarked.
    if (marked.isNull())
        return image;
    QPainter painter(&marked);
    painter.setRenderHint(QPainter::Antialiasing);
    drawMarks(painter, event, marked.width(), marked.height());
    painter.end();
    return marked;
}

} // namespace quillon
