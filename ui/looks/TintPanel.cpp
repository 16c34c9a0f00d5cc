/*
 * Paints a tinted rectangle, filling it directly when there is no border and through paintCard()
 * when there is one.
 */
#include "ui/looks/TintPanel.h"

#include "ui/looks/CardShape.h"

#include <QPainter>

namespace quillon::ui {

TintPanel::TintPanel(Tint tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
{
}

void TintPanel::paintEvent(QPaintEvent*)
{
    QColor fill = m_tint.fill.in(*this);
    // The opacity replaces any alpha the palette colour carries; the two are not multiplied.
    fill.setAlphaF(float(m_tint.opacity));
    if (!m_tint.border) {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), m_tint.radius, m_tint.radius);
        return;
    }
    QColor border = m_tint.border->in(*this);
    border.setAlphaF(float(m_tint.borderOpacity));
    paintCard(*this, m_tint.radius, fill, border);
}

} // namespace quillon::ui
