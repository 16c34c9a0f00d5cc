/*
 * Turns off background filling on a scroll area's viewport and on its content widget, if set.
 */
#include "ui/looks/SeeThroughScroll.h"

#include <QScrollArea>

namespace quillon::ui {

void seeThrough(QScrollArea& scroll)
{
    scroll.viewport()->setAutoFillBackground(false);
    if (QWidget* content = scroll.widget())
        content->setAutoFillBackground(false);
}

} // namespace quillon::ui
