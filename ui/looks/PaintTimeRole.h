#pragma once
// Keeps one colour role of a widget that the toolkit draws from its palette (a label's text, a
// frame's fill) in a colour looked up each time the widget paints, so the widget follows a
// change of its window's appearance, and one made before its window had its appearance draws
// in that window's colours.

#include "ui/looks/Palette.h"

#include <QPalette>

#include <functional>

class QWidget;

namespace quillon::ui {

// The colour for the widget as it paints now.
using RoleColour = std::function<QColor(const QWidget&)>;

void keepRole(QWidget& widget, QPalette::ColorRole role, RoleColour colour);
// The palette colour in the appearance the widget is drawn in.
void keepRole(QWidget& widget, QPalette::ColorRole role, DynamicColor colour);

} // namespace quillon::ui
