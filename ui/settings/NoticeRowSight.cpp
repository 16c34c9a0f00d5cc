#include "ui/settings/NoticeRowSight.h"

#include "accessibility/Windows.h"

#include <QGuiApplication>
#include <QRegion>
#include <QScreen>

namespace quillon::ui {

namespace {

// The part of a rectangle that lies on some screen.
QRegion onScreens(const QRect& global)
{
    QRegion screens;
    for (const QScreen* screen : QGuiApplication::screens())
        screens += screen->geometry();
    return screens & global;
}

// The window is listed by the desktop and the part of the row in it lies on a screen and is not
// wholly covered by the ordinary windows in front of it: a mapped window placed beyond every
// screen shows nothing.
bool shownOnDesktop(const QWidget& window, const QRect& globalPart)
{
    if (!window.isVisible() || window.isMinimized())
        return false;
    const qint64 id = qint64(window.winId());
    QRegion uncovered = onScreens(globalPart);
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
