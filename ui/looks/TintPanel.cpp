#include "ui/looks/TintPanel.h"

#include <QPainter>

namespace quillon::ui {

TintPanel::TintPanel(Tint tint, QWidget* parent)
    : QWidget(parent)
    , m_tint(tint)
{
}

void TintPanel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    QColor fill = m_tint.fill.in(*this);
    fill.setAlphaF(float(m_tint.opacity));
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), m_tint.radius, m_tint.radius);
}

} // namespace quillon::ui
