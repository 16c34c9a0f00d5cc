/*
 * Makes an unparented bar the caller must own; the 0-to-0 range shows it busy.
 */
#include "ui/components/BusyIndicator.h"

#include <QProgressBar>

namespace quillon::ui {

QProgressBar* busyIndicator(QSize size)
{
    auto* busy = new QProgressBar;
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(size);
    return busy;
}

} // namespace quillon::ui
