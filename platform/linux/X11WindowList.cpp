#include "platform/linux/X11WindowList.h"

#include <QVariantMap>

#include "platform/linux/X11Errors.h"
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace quillon::platform {

namespace {

// The layer given to windows that float above ordinary ones (the other platform's overlay layer).
constexpr qint64 kFloatingLayer = 1000;

std::vector<unsigned long> cardinals(Display* display, Window window, const char* name,
                                     Atom type = XA_CARDINAL)
{
    std::vector<unsigned long> values;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, True);
    if (property == None)
        return values;
    if (XGetWindowProperty(display, window, property, 0, 4096, False, type, &actualType, &format,
                           &count, &remaining, &data) == Success &&
        data && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        values.assign(longs, longs + count);
    }
    if (data)
        XFree(data);
    return values;
}

QString utf8Property(Display* display, Window window, const char* name)
{
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, remaining = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, name, True);
    const Atom utf8 = XInternAtom(display, "UTF8_STRING", True);
    QString text;
    if (property != None && utf8 != None &&
        XGetWindowProperty(display, window, property, 0, 4096, False, utf8, &actualType, &format,
                           &count, &remaining, &data) == Success &&
        data && format == 8)
        text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(count));
    if (data)
        XFree(data);
    return text;
}

QString titleOf(Display* display, Window window)
{
    QString title = utf8Property(display, window, "_NET_WM_NAME");
    if (title.isEmpty()) {
        char* name = nullptr;
        if (XFetchName(display, window, &name) && name) {
            title = QString::fromLocal8Bit(name);
            XFree(name);
        }
    }
    return title;
}

QString ownerNameOf(Display* display, Window window)
{
    XClassHint hint{};
    QString owner;
    if (XGetClassHint(display, window, &hint)) {
        owner = QString::fromLocal8Bit(hint.res_class ? hint.res_class : hint.res_name);
        if (hint.res_name)
            XFree(hint.res_name);
        if (hint.res_class)
            XFree(hint.res_class);
    }
    return owner;
}

bool hasAtom(Display* display, Window window, const char* property, const char* wanted)
{
    const Atom atom = XInternAtom(display, wanted, True);
    if (atom == None)
        return false;
    for (unsigned long value : cardinals(display, window, property, XA_ATOM)) {
        if (value == atom)
            return true;
    }
    return false;
}

bool floats(Display* display, Window window)
{
    for (const char* type : {"_NET_WM_WINDOW_TYPE_DOCK", "_NET_WM_WINDOW_TYPE_NOTIFICATION",
                             "_NET_WM_WINDOW_TYPE_SPLASH", "_NET_WM_WINDOW_TYPE_TOOLTIP",
                             "_NET_WM_WINDOW_TYPE_DESKTOP"}) {
        if (hasAtom(display, window, "_NET_WM_WINDOW_TYPE", type))
            return true;
    }
    return hasAtom(display, window, "_NET_WM_STATE", "_NET_WM_STATE_ABOVE");
}

} // namespace

X11WindowList::X11WindowList()
    : m_display(x11::openDisplay())
{
}

X11WindowList::~X11WindowList()
{
    if (m_display)
        XCloseDisplay(m_display);
}

QVariantList X11WindowList::windows() const
{
    std::lock_guard lock(m_lock);
    QVariantList list;
    if (!m_display)
        return list;
    Display* display = m_display;
    const Window root = DefaultRootWindow(display);
    const std::vector<unsigned long> stacking =
        cardinals(display, root, "_NET_CLIENT_LIST_STACKING", XA_WINDOW);
    const std::vector<unsigned long> current = cardinals(display, root, "_NET_CURRENT_DESKTOP");
    for (auto it = stacking.rbegin(); it != stacking.rend(); ++it) {
        const Window window = *it;
        XWindowAttributes attributes{};
        if (!XGetWindowAttributes(display, window, &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        if (hasAtom(display, window, "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN"))
            continue;
        const std::vector<unsigned long> desktop = cardinals(display, window, "_NET_WM_DESKTOP");
        if (!desktop.empty() && !current.empty() && desktop.front() != 0xFFFFFFFF &&
            desktop.front() != current.front())
            continue;
        int x = 0, y = 0;
        Window child = None;
        XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
        // The frame the window manager draws around the window belongs to it.
        const std::vector<unsigned long> extents = cardinals(display, window, "_NET_FRAME_EXTENTS");
        long left = 0, right = 0, top = 0, bottom = 0;
        if (extents.size() == 4) {
            left = long(extents[0]);
            right = long(extents[1]);
            top = long(extents[2]);
            bottom = long(extents[3]);
        }
        QVariantMap entry;
        entry.insert("number", qint64(window));
        entry.insert("layer", attributes.override_redirect || floats(display, window)
                                  ? kFloatingLayer
                                  : qint64(0));
        const std::vector<unsigned long> pid = cardinals(display, window, "_NET_WM_PID");
        if (!pid.empty())
            entry.insert("pid", qint64(pid.front()));
        const QString owner = ownerNameOf(display, window);
        if (!owner.isEmpty())
            entry.insert("ownerName", owner);
        entry.insert("name", titleOf(display, window));
        entry.insert("bounds", QVariantMap{{"X", double(x - left)},
                                           {"Y", double(y - top)},
                                           {"Width", double(attributes.width + left + right)},
                                           {"Height", double(attributes.height + top + bottom)}});
        list.append(entry);
    }
    return list;
}

} // namespace quillon::platform
