#pragma once
// A filled circle with a check mark cut out of it, the mark of something done or granted: the
// check lets through whatever lies behind the circle.

#include "ui/looks/Palette.h"

#include <QPainterPath>
#include <QWidget>

namespace quillon::ui {

// The circle in the square `rect`, less its check.
QPainterPath checkCircleShape(const QRectF& rect);

class CheckCircle : public QWidget
{
public:
    // `size` is the circle's diameter; `above` a padding over it.
    CheckCircle(double size, DynamicColor colour, int above = 0, QWidget* parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double m_size;
    DynamicColor m_colour;
    int m_above;
};

} // namespace quillon::ui
