#include "ui/components/WidgetRetirement.h"

#include <QApplication>
#include <QLayout>
#include <QWidget>

namespace quillon::ui {

namespace {

// A widget that goes takes the keyboard focus with it. Left to Qt, the focus would pass on to
// the next control of the window as if Tab had been pressed, and a scroll area holding that
// control would scroll it into view.
void hideWithoutPassingFocus(QWidget& widget)
{
    QWidget* focus = QApplication::focusWidget();
    if (focus && (focus == &widget || widget.isAncestorOf(focus)))
        focus->clearFocus();
    widget.hide();
}

} // namespace

void retireWidget(QWidget* widget)
{
    if (!widget)
        return;
    hideWithoutPassingFocus(*widget);
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(widget);
    widget->deleteLater();
}

void retireLayoutItems(QLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            hideWithoutPassingFocus(*widget);
            widget->deleteLater();
        }
        // A nested row's widgets belong to the same parent: left alone they would stay drawn
        // where they were, under the new ones.
        if (QLayout* nested = item->layout())
            retireLayoutItems(*nested);
        delete item;
    }
}

} // namespace quillon::ui
