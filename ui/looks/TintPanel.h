#pragma once
// A rectangle, rounded or square, filled with a palette colour at an opacity. The colour is looked
// up each time it paints, in the appearance of the window it is drawn in, so a panel made before
// its window changes appearance follows the change. Its layout holds whatever lies on it.

#include "ui/looks/Palette.h"

#include <QWidget>

namespace quillon::ui {

struct Tint
{
    DynamicColor fill;
    double opacity = 1;
    double radius = 0;
};

class TintPanel : public QWidget
{
public:
    explicit TintPanel(Tint tint, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Tint m_tint;
};

} // namespace quillon::ui
