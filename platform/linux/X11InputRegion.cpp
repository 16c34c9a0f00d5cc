// The input shape of a window (the SHAPE extension's input kind, set through XFixes): X delivers
// a click to the window only inside it. X counts in its own pixels, Qt's window in points.
#include "platform/WindowShape.h"

#include <QGuiApplication>
#include <QWindow>

#include <X11/Xlib.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/shape.h>

#include <vector>

namespace quillon::platform {

void setInputRegion(QWindow& window, const QRegion& region)
{
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    Display* display = x11 ? x11->display() : nullptr;
    if (!display)
        return;
    std::vector<XRectangle> rectangles;
    for (const QRect& rect : inDevicePixels(region, window.devicePixelRatio()))
        rectangles.push_back(
            {short(rect.x()), short(rect.y()), ushort(rect.width()), ushort(rect.height())});
    const XserverRegion shape =
        XFixesCreateRegion(display, rectangles.data(), int(rectangles.size()));
    XFixesSetWindowShapeRegion(display, Window(window.winId()), ShapeInput, 0, 0, shape);
    XFixesDestroyRegion(display, shape);
    XFlush(display);
}

} // namespace quillon::platform
