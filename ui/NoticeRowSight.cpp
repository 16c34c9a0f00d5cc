#include "ui/NoticeRowSight.h"

#include "accessibility/Windows.h"

#include <QRegion>

namespace quillon::ui {

namespace {

// The window is listed by the desktop and the part of the row in it is not wholly covered by
// the ordinary windows in front of it.
bool shownOnDesktop(const QWidget& window, const QRect& globalPart)
{
    if (!window.isVisible() || window.isMinimized())
        return false;
    const qint64 id = qint64(window.winId());
    QRegion uncovered(globalPart);
    for (const Windows::Info& listed : Windows::list()) {
        if (listed.id == id)
            return !uncovered.isEmpty();
        uncovered -= listed.bounds.toAlignedRect();
    }
    return false;
}

} // namespace

bool isNoticeRowSeen(const QWidget& row)
{
    if (row.height() <= 0)
        return false;
    const QWidget& window = *row.window();
    QRect visible(row.mapTo(&window, QPoint(0, 0)), row.size());
    for (const QWidget* around = row.parentWidget(); around && around != &window;
         around = around->parentWidget())
        visible &= QRect(around->mapTo(&window, QPoint(0, 0)), around->size());
    visible &= window.rect();
    if (visible.isEmpty() || visible.height() < kNoticeRowSeenShare * row.height())
        return false;
    if (const WindowShownSeam* seam = WindowShownSeam::installed(); seam && seam->shown)
        return seam->shown(window);
    return shownOnDesktop(window, visible.translated(window.mapToGlobal(QPoint(0, 0))));
}

} // namespace quillon::ui
