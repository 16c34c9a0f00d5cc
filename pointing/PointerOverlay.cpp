/*
 * Keeps the state of one display's laser and paints it on demand. Input calls turn global points
 * into local ones, change the trail, the open drag or the list of marks, and ask for a repaint;
 * paint() only reads that state. Time enters through updateTrail() alone, so marks start, age and
 * expire by the frame time it last stored, and it has to be called regularly for them to animate.
 * With a window, its paint event calls back into paint(); without one, the caller does.
 */
#include "pointing/PointerOverlay.h"

#include "platform/WindowShape.h"
#include "pointing/PointerColor.h"

#include <QImage>
#include <QPainter>
#include <QRasterWindow>

#include <algorithm>

namespace quillon {

namespace {

constexpr double kClickRingWidth = 3;
constexpr double kDragLineWidth = 2.5;

// A key-framed value: linear between the key times (0...1), eased out over the whole run.
double keyframed(std::initializer_list<std::pair<double, double>> keys, double progress)
{
    // Quadratic ease-out: halfway through the run u is already 0.75. With the click's opacity keys
    // that falls between 0.55 and 1, giving 1 - 0.20 / 0.45, about 0.56.
    const double u = 1 - (1 - progress) * (1 - progress);
    auto previous = *keys.begin();
    for (const auto& key : keys) {
        if (u <= key.first) {
            // The first key is compared with itself, so its span is zero; returning its value
            // directly avoids dividing by zero.
            const double span = key.first - previous.first;
            return span > 0 ? previous.second +
                                  (key.second - previous.second) * (u - previous.first) / span
                            : key.second;
        }
        previous = key;
    }
    return previous.second;
}

void paintDrag(QPainter& painter, const QPolygonF& line, QPointF start, const PointerColor& colour)
{
    QPen pen(colour.dragLineColor(), kDragLineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    painter.drawPolyline(line);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour.markColor());
    const double r = PointerOverlay::kDragDotDiameter / 2;
    painter.drawEllipse(start, r, r);
}

} // namespace

// A click-through window over the whole display: frameless, above everything, out of the
// window manager's way, never focused, with an empty input shape.
class PointerOverlay::Window : public QRasterWindow
{
public:
    explicit Window(const PointerOverlay& overlay)
        : m_overlay(overlay)
    {
        // These flags keep input, focus and window manager handling away from the window, so that
        // it can cover the display without disturbing what lies below.
        setFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint |
                 Qt::WindowTransparentForInput | Qt::WindowDoesNotAcceptFocus |
                 Qt::X11BypassWindowManagerHint | Qt::Tool);
        // The surface needs an alpha channel, or the unpainted area could not show the desktop
        // through.
        QSurfaceFormat format;
        format.setAlphaBufferSize(8);
        setFormat(format);
        setTitle(QStringLiteral("Quillon pointer"));
        setGeometry(overlay.bounds().toAlignedRect());
    }

protected:
    // Without a compositing manager the frame is drawn off screen first, for the window to take
    // its shape.
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        if (!platform::windowsNeedShapes()) {
            // A mask left from a time when shapes were needed would go on clipping the picture, so
            // it is dropped once.
            if (!mask().isEmpty())
                setMask(QRegion());
            // Source mode replaces the old pixels, alpha included. Under SourceOver a transparent
            // fill would change nothing and earlier frames would remain. Normal blending returns
            // before the overlay paints.
            painter.fillRect(QRect(QPoint(), size()), Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            m_overlay.paint(painter);
            return;
        }
        QImage frame(size(), QImage::Format_ARGB32_Premultiplied);
        frame.fill(Qt::transparent);
        QPainter framePainter(&frame);
        m_overlay.paint(framePainter);
        // Painting must be finished before the image is read for its shape.
        framePainter.end();
        // The mask is set only when the outline has changed, which spares the window system a
        // reshape on identical frames.
        if (const QRegion shape = platform::paintedShape(frame); shape != mask())
            setMask(shape);
        painter.drawImage(QPoint(), frame);
    }

private:
    // Points back at the owner. The overlay declares m_window last, so the window is destroyed
    // before the state it reads.
    const PointerOverlay& m_overlay;
};

PointerOverlay::PointerOverlay(QRectF bounds, Surface surface)
    : m_bounds(bounds)
{
    if (surface == Surface::window) {
        m_window = std::make_unique<Window>(*this);
        m_window->show();
        m_window->raise();
    }
}

// Defined here because the header only declares Window, and unique_ptr needs the complete type to
// delete it.
PointerOverlay::~PointerOverlay() = default;

QWindow* PointerOverlay::window() const
{
    return m_window.get();
}

QPointF PointerOverlay::local(QPointF global) const
{
    // On a display whose left edge is at 1920, a global x of 2000 becomes 80.
    return global - m_bounds.topLeft();
}

void PointerOverlay::repaint()
{
    if (m_window && m_window->isVisible())
        m_window->update();
}

void PointerOverlay::setActive(bool active)
{
    m_active = active;
    // Switching off drops the trail and the open drag, but finished marks stay in the list,
    // unpainted, until updateTrail() expires them.
    if (!active) {
        m_trail.clear();
        m_openDrag.reset();
    }
    repaint();
}

void PointerOverlay::updateTrail(bool lit, QPointF cursor, double now)
{
    m_now = now;
    // Runs before the active check, so marks go on expiring while the overlay is off.
    std::erase_if(m_marks, [now](const Mark& mark) {
        const double life = mark.kind == Mark::Kind::click ? kClickMarkSeconds : kDragEndSeconds;
        return now - mark.startedAt >= life;
    });
    if (!m_active)
        return;
    m_trail.update(lit, local(cursor), now);
    repaint();
}

void PointerOverlay::clickMark(QPointF point)
{
    if (!m_active)
        return;
    // Stamped with the last frame's time, not a fresh clock reading, so its progress starts at
    // zero on the same clock that paint() uses.
    m_marks.push_back({Mark::Kind::click, local(point), {}, {}, m_now});
    repaint();
}

void PointerOverlay::dragMark(QPointF start)
{
    // A new drag replaces an unfinished one; when inactive, the old one is still removed and none
    // is opened.
    m_openDrag.reset();
    if (m_active)
        m_openDrag = OpenDrag{QPolygonF{local(start)}, local(start)};
    repaint();
}

void PointerOverlay::extendDragMark(QPointF point)
{
    if (!m_openDrag)
        return;
    m_openDrag->line.append(local(point));
    repaint();
}

void PointerOverlay::ringMark(QPointF end)
{
    if (!m_openDrag)
        return;
    // The finished line is copied into a fading mark before the open drag is cleared, so the drag
    // seems to carry on without a gap.
    m_marks.push_back(
        {Mark::Kind::dragEnd, local(end), m_openDrag->line, m_openDrag->start, m_now});
    m_openDrag.reset();
    repaint();
}

void PointerOverlay::removeDragMark()
{
    m_openDrag.reset();
    repaint();
}

void PointerOverlay::refreshColors()
{
    // The colour is read at every paint.
    repaint();
}

void PointerOverlay::orderOut()
{
    if (m_window)
        m_window->hide();
}

void PointerOverlay::paintClickMark(QPainter& painter, QPointF centre)
{
    const PointerColor colour = PointerColor::current();
    painter.setPen(QPen(colour.markColor(), kClickRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(centre, kClickRingDiameter / 2, kClickRingDiameter / 2);
    painter.setPen(Qt::NoPen);
    painter.setBrush(colour.markColor());
    painter.drawEllipse(centre, kClickDotDiameter / 2, kClickDotDiameter / 2);
}

void PointerOverlay::paint(QPainter& painter) const
{
    if (!m_active)
        return;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // Applies to the trail only. setOpacity() replaces the value instead of multiplying it, so
    // each mark below sets its own.
    painter.setOpacity(m_trail.opacity());
    PointerTrail::draw(painter, m_trail.samples(m_now), 1.0);
    const PointerColor colour = PointerColor::current();
    for (const Mark& mark : m_marks) {
        painter.save();
        if (mark.kind == Mark::Kind::click) {
            const double progress =
                std::clamp((m_now - mark.startedAt) / kClickMarkSeconds, 0.0, 1.0);
            // The ring grows from half size, 17 across, to its full 34 by eased time 0.18, then
            // holds.
            const double scale = keyframed({{0, 0.5}, {0.18, 1.0}, {1, 1.0}}, progress);
            painter.setOpacity(keyframed({{0, 0}, {0.12, 1}, {0.55, 1}, {1, 0}}, progress));
            // Moving the origin first makes the scaling work about the mark's centre; the other
            // order would scale its position too.
            painter.translate(mark.point);
            painter.scale(scale, scale);
            paintClickMark(painter, QPointF());
        } else {
            const double progress =
                std::clamp((m_now - mark.startedAt) / kDragEndSeconds, 0.0, 1.0);
            painter.setOpacity(keyframed({{0, 1}, {0.45, 1}, {1, 0}}, progress));
            paintDrag(painter, mark.line, mark.start, colour);
            painter.setPen(QPen(colour.markColor(), kDragLineWidth));
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(mark.point, kDragRingDiameter / 2, kDragRingDiameter / 2);
        }
        painter.restore();
    }
    if (m_openDrag) {
        // The restores above bring back the trail's opacity, which would fade an open drag along
        // with the trail.
        painter.setOpacity(1);
        paintDrag(painter, m_openDrag->line, m_openDrag->start, colour);
    }
    painter.restore();
}

} // namespace quillon
