#pragma once
// A group of pieces (a symbol, a title and its line) that assistive technology reads as one
// element with one text, as the eye takes it in at once: the pieces are not listed on their own.

#include <QString>

class QWidget;

namespace quillon::ui {

// Gives the group the text as its accessible name and hides its children from assistive
// technology. Call it before the group is shown, so that no assistive technology holds its
// earlier interface.
void readAsOne(QWidget& group, const QString& text);

} // namespace quillon::ui
