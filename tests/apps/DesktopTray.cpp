/*
 * Walks the X window tree twice: first from the root, to find the panel by its name and class,
 * then below each panel found, to collect the windows that carry a class, with their process and
 * place. Both walks use one connection opened for the call, and an error handler that ignores
 * errors stands in until that connection is closed.
 */
#include "tests/apps/DesktopTray.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <optional>

namespace quillon::testing {

namespace {

// The tray host's panel: trayer names its window so.
constexpr const char* kHostClass = "trayer";
constexpr const char* kHostName = "panel";

// Calls `visit` for each window below `top`, depth first.
void forEachDescendant(Display* display, Window top, const std::function<void(Window)>& visit)
{
    Window root = 0;
    Window parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(display, top, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i) {
        // The window is visited before its own children are asked for. If it has gone by then,
        // XQueryTree fails and only that branch ends.
        visit(children[i]);
        forEachDescendant(display, children[i], visit);
    }
    if (children)
        XFree(children);
}

std::optional<std::pair<QString, QString>> windowClass(Display* display, Window window)
{
    XClassHint hint{};
    if (!XGetClassHint(display, window, &hint))
        return std::nullopt;
    std::pair<QString, QString> names{QString::fromLocal8Bit(hint.res_name),
                                      QString::fromLocal8Bit(hint.res_class)};
    // Xlib allocated both strings for the caller; the QStrings above hold copies, so they outlive
    // this.
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

qint64 windowPid(Display* display, Window window)
{
    // True means look up only: with no such atom on the server, no window can have the property.
    const Atom property = XInternAtom(display, "_NET_WM_PID", True);
    if (property == None)
        return 0;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long after = 0;
    unsigned char* data = nullptr;
    qint64 pid = 0;
    // Xlib hands over format 32 items as longs, 8 bytes each on 64-bit Linux, hence the cast to
    // unsigned long.
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_CARDINAL, &type, &format,
                           &items, &after, &data) == Success &&
        data && format == 32 && items == 1)
        pid = qint64(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    return pid;
}

QRect screenPlace(Display* display, Window window)
{
    XWindowAttributes attributes{};
    if (!XGetWindowAttributes(display, window, &attributes))
        return {};
    int x = 0;
    int y = 0;
    Window child = 0;
    // An embedded window's own x and y count from its parent, so its corner (0, 0) is translated
    // to the root: at (4, 2) in a borderless panel at (1800, 0), it gives (1804, 2).
    XTranslateCoordinates(display, window, DefaultRootWindow(display), 0, 0, &x, &y, &child);
    return {x, y, attributes.width, attributes.height};
}

// A window may go away while the tree is walked: its errors are expected, and ignored.
int ignoreError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

std::vector<TrayIcon> trayIcons()
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    // The handler holds for the whole process. Xlib's default one would end the program on the
    // first BadWindow.
    const auto previous = XSetErrorHandler(ignoreError);
    std::vector<Window> hosts;
    forEachDescendant(display, DefaultRootWindow(display), [&](Window window) {
        const auto names = windowClass(display, window);
        if (names && names->first == QLatin1String(kHostName) &&
            names->second == QLatin1String(kHostClass))
            hosts.push_back(window);
    });
    // The host's own windows carry no class; each embedded icon is another client's window,
    // which does.
    std::vector<TrayIcon> icons;
    for (const Window host : hosts)
        forEachDescendant(display, host, [&](Window window) {
            if (!windowClass(display, window))
                return;
            icons.push_back({QStringLiteral("0x%1").arg(window, 0, 16), windowPid(display, window),
                             screenPlace(display, window)});
        });
    // Closing flushes the connection and can still report errors, so the previous handler returns
    // only afterwards.
    XCloseDisplay(display);
    XSetErrorHandler(previous);
    return icons;
}

} // namespace quillon::testing
