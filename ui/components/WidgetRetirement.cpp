#include "ui/components/WidgetRetirement.h"

#include <QLayout>
#include <QWidget>

namespace quillon::ui {

void retireWidget(QWidget* widget)
{
    if (!widget)
        return;
    widget->hide();
    if (QWidget* parent = widget->parentWidget(); parent && parent->layout())
        parent->layout()->removeWidget(widget);
    widget->deleteLater();
}

void retireLayoutItems(QLayout& layout)
{
    while (QLayoutItem* item = layout.takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
}

} // namespace quillon::ui
