#pragma once
// Painted pieces announced to assistive technology as the eye takes them in: a title as a
// heading (a screen reader lists the window's headings and jumps between them), and a group of
// pieces (a symbol, a title and its line) as one element with one text, its pieces not listed on
// their own. Call either before the widget is shown, so that no assistive technology holds its
// earlier interface.

#include <QString>

class QWidget;

namespace quillon::ui {

// Gives the title the heading role and the text as its accessible name.
void markAsHeading(QWidget& title, const QString& text);

// Gives the group the text as its accessible name and hides its children.
void readAsOne(QWidget& group, const QString& text);

} // namespace quillon::ui
