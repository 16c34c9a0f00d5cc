#pragma once
// The small drawn symbol that leads a line of the onboarding: a filled circle with a check (a
// task done, a permission granted), an empty circle (a task still to do), or two overlapping
// windows (something opened on another display). Its colour is looked up when it paints.

#include "ui/looks/Palette.h"

#include <QWidget>

namespace quillon::onboarding {

class LineSymbol : public QWidget
{
public:
    enum class Shape { checked, open, windows };

    LineSymbol(Shape shape, double size, ui::DynamicColor colour, QWidget* parent = nullptr);
    Shape shape() const { return m_shape; }
    QColor colour() const { return m_colour.in(*this); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
    ui::DynamicColor m_colour;
};

} // namespace quillon::onboarding
