#pragma once
// A rectangle, rounded or square, filled with a palette colour at an opacity, with a line of a
// palette colour inside its edge when one is given. The colours are looked up each time it paints, in the appearance of the window it is drawn in, so a panel made before
// its window changes appearance follows the change. Its layout holds whatever lies on it.

#include "ui/looks/Palette.h"

#include <QWidget>

#include <optional>

namespace quillon::ui {

struct Tint
{
    DynamicColor fill;
    double opacity = 1;
    double radius = 0;
    std::optional<DynamicColor> border;
    double borderOpacity = 1;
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
