#pragma once
// A painted title announced as a heading, so that a screen reader lists it among the window's
// headings and can jump to it.

#include <QString>

class QWidget;

namespace quillon::ui {

// Gives the title the heading role and the text as its accessible name. Call it before the title
// is shown, so that no assistive technology holds its earlier interface.
void markAsHeading(QWidget& title, const QString& text);

} // namespace quillon::ui
