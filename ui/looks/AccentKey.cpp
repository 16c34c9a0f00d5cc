/*
 * Draws a text as a key cap in a widget whose fixed size is worked out from that text. The font
 * decides the face, the face decides the size hint, and painting goes back to the same face, so
 * the drawing and the box agree.
 */
#include "ui/looks/AccentKey.h"

#include "ui/looks/Fonts.h"
#include "ui/looks/Palette.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillon::ui {

AccentKey::AccentKey(const QString& text, double size, double letterSpacing, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_size(size)
    , m_letterSpacing(letterSpacing)
{
    setAccessibleName(text);
    setFixedSize(sizeHint());
}

QFont AccentKey::font() const
{
    QFont font = systemFont(m_size, QFont::Bold);
    font.setLetterSpacing(QFont::AbsoluteSpacing, m_letterSpacing);
    return font;
}

// At size 20 the face is 16.8 wider than the text and 5.2 taller than its line.
QRectF AccentKey::faceRect() const
{
    const QFontMetricsF metrics(font());
    return {0, 0, metrics.horizontalAdvance(m_text) + 2 * kSideInset * m_size,
            metrics.height() + (kTopInset + kBottomInset) * m_size};
}

QSize AccentKey::sizeHint() const
{
    const QRectF face = faceRect();
    return {int(std::ceil(face.width())), int(std::ceil(face.height() + kSideDepth))};
}

void AccentKey::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF face = faceRect();
    const double radius = kRadius * m_size;
    QPainterPath side;
    // The side is the face's own shape moved down and painted first; the face then covers all but
    // its lower edge.
    side.addRoundedRect(face.translated(0, kSideDepth), radius, radius);
    painter.fillPath(side, QColor(kSideColour));
    QPainterPath top;
    top.addRoundedRect(face, radius, radius);
    painter.fillPath(top, palette::brand());
    painter.setFont(font());
    painter.setPen(Qt::white);
    // The bottom inset is the larger one, so the centred text sits slightly above the face's
    // middle: 0.6 higher at size 20.
    const QRectF text = face.adjusted(0, kTopInset * m_size, 0, -kBottomInset * m_size);
    painter.drawText(text, Qt::AlignCenter, m_text);
}

} // namespace quillon::ui
