#pragma once
// Replacing widgets while the user works with them: a control's own signal may lead to a rebuild
// of the page that holds it (a settings change redraws every page), and Qt goes on touching the
// control after its slots return. So a replaced widget is hidden and detached at once but deleted
// only after the event being handled.

class QLayout;
class QWidget;

namespace quillon::ui {

// Hides the widget, takes it out of its parent's layout and deletes it later; null is nothing.
void retireWidget(QWidget* widget);
// Empties the layout: its widgets retired, those of the layouts nested in it too, its other items
// deleted.
void retireLayoutItems(QLayout& layout);

} // namespace quillon::ui
