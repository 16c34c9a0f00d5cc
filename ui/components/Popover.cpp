/*
 * Works out each opening afresh in showAt: the content goes back to its full height, a side is
 * chosen, the height is cut if need be, and the edge, arrow offset and position are set before the
 * window shows. fitContentHeight and setEdge together fix the panel's size and where the content
 * lies in it, while m_edge and m_arrowX carry the outcome to the painting and to arrowTip. Until
 * the first showAt they hold just the constructor's values, so arrowTip is of use only after it.
 */
#include "ui/components/Popover.h"

#include "ui/looks/PaintedShape.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace quillon::ui {

Popover::Popover(QWidget* content, ArrowEdge edge, Look look)
    : QWidget(nullptr, Qt::Popup | Qt::FramelessWindowHint | Qt::NoDropShadowWindowHint)
    , m_content(content)
    , m_askedEdge(edge)
    , m_edge(edge)
    , m_look(look)
    , m_contentHeight(content->height())
    , m_arrowX(content->width() / 2)
{
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(content);
    setEdge(edge);
    fitContentHeight(m_contentHeight);
    new PaintedShape(*this);
}

void Popover::fitContentHeight(int height)
{
    const int shown = std::min(height, m_contentHeight);
    if (m_content->height() != shown) {
        // A content of a fixed size keeps the cut one.
        if (m_content->minimumHeight() == m_content->maximumHeight())
            m_content->setFixedHeight(shown);
        else
            m_content->resize(m_content->width(), shown);
    }
    setFixedSize(m_content->width(), shown + kArrowHeight);
}

// The two margins add up to kArrowHeight for either edge, so changing sides moves the content
// without changing the panel's height.
void Popover::setEdge(ArrowEdge edge)
{
    m_edge = edge;
    const int above = edge == ArrowEdge::top ? kArrowHeight : 0;
    layout()->setContentsMargins(0, above, 0, kArrowHeight - above);
}

int Popover::topBeside(const QRect& target, int gap, ArrowEdge edge) const
{
    return edge == ArrowEdge::top ? target.bottom() + 1 + gap : target.top() - gap - height();
}

void Popover::showAt(const QWidget& anchor, int gap)
{
    // In the anchor's appearance, its content on the card.
    applyAppearance(*this, appearanceOf(anchor));
    QPalette colours = palette();
    colours.setColor(QPalette::Window, m_look.fill.in(*this));
    setPalette(colours);
    const QRect target(anchor.mapToGlobal(QPoint(0, 0)), anchor.size());
    const int tipX = target.center().x();
    ArrowEdge edge = m_askedEdge;
    // Undoes the cut of an earlier opening; the room tests below need the full height.
    fitContentHeight(m_contentHeight);
    int left = tipX - width() / 2;
    int top = topBeside(target, gap, edge);
    if (const QScreen* screen = anchor.screen()) {
        const QRect room = screen->availableGeometry();
        // The height the screen leaves the panel on each side of the anchor.
        auto roomOn = [&](ArrowEdge side) {
            return side == ArrowEdge::top ? room.bottom() + 1 - (target.bottom() + 1 + gap)
                                          : target.top() - gap - room.top();
        };
        const ArrowEdge other = edge == ArrowEdge::top ? ArrowEdge::bottom : ArrowEdge::top;
        // With 196 free below, 576 above and a panel 309 high, a panel meant to hang below opens
        // above instead. On a tie it keeps the side asked for.
        if (roomOn(edge) < height() && roomOn(other) > roomOn(edge))
            edge = other;
        // fitContentHeight adds the arrow's height again, so the panel ends up exactly as high as
        // the room.
        if (roomOn(edge) < height())
            fitContentHeight(roomOn(edge) - kArrowHeight);
        // The inner max keeps the upper bound from falling below the lower one, which std::clamp
        // does not allow; a panel larger than the screen lines up with its top.
        top = std::clamp(topBeside(target, gap, edge), room.top(),
                         std::max(room.top(), room.bottom() + 1 - height()));
        // For a panel 200 wide and an anchor whose middle is at 40 on a screen starting at 0, left
        // goes from -60 to 0 and the arrow sits at 40, not 100.
        left = std::clamp(left, room.left(), std::max(room.left(), room.right() + 1 - width()));
    }
    setEdge(edge);
    // The arrow points at the anchor's middle wherever the panel had to go.
    m_arrowX = std::clamp(tipX - left, kArrowMargin, width() - kArrowMargin);
    move(left, top);
    show();
    update();
}

QPoint Popover::arrowTip() const
{
    return mapToGlobal(QPoint(m_arrowX, m_edge == ArrowEdge::top ? 0 : height() - 1));
}

QRect Popover::cardRect() const
{
    return m_edge == ArrowEdge::top ? rect().adjusted(0, kArrowHeight, 0, 0)
                                    : rect().adjusted(0, 0, 0, -kArrowHeight);
}

void Popover::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half a unit in on each side, so the border, one unit wide and centred on the path, stays
    // inside the widget.
    const QRectF card = QRectF(cardRect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath shape;
    shape.addRoundedRect(card, kRadius, kRadius);
    const double base = m_edge == ArrowEdge::top ? card.top() : card.bottom();
    const double tip = m_edge == ArrowEdge::top ? 0.5 : height() - 0.5;
    QPainterPath arrow;
    arrow.moveTo(m_arrowX - kArrowHalfWidth, base);
    arrow.lineTo(m_arrowX, tip);
    arrow.lineTo(m_arrowX + kArrowHalfWidth, base);
    arrow.closeSubpath();
    painter.setPen(QPen(m_look.border.in(*this), 1));
    painter.setBrush(m_look.fill.in(*this));
    // Card and arrow become one outline, or the border would also run across the arrow's base.
    painter.drawPath(shape.united(arrow).simplified());
}

} // namespace quillon::ui
