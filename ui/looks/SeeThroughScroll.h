#pragma once
// A scroll area that draws no background of its own: what lies behind it, painted in the colours
// of its window's appearance, shows through. The area makes its widget fill itself on each
// setWidget; call this after each one.

class QScrollArea;

namespace quillon::ui {

void seeThrough(QScrollArea& scroll);

} // namespace quillon::ui
