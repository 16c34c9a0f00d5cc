#pragma once
// A colour made fainter, for a shape drawn over another.

#include <QColor>

namespace quillon::ui {

// The colour with its opacity scaled by `opacity`, from 0 (clear) to 1 (as it is).
QColor withOpacity(QColor colour, double opacity);

} // namespace quillon::ui
