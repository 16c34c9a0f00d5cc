#pragma once
// The small indeterminate progress bar that stands for work under way in a row or a card.

#include <QProgressBar>
#include <QSize>

namespace quillon::ui {

QProgressBar* busyIndicator(QSize size);

} // namespace quillon::ui
