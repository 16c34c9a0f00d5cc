#include "platform/linux/X11Displays.h"

// Qt before Xlib: Xlib's macros (Bool, None, Status) break Qt's headers.
#include <QPainter>

#include "platform/linux/X11Errors.h"
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>
#include <X11/extensions/Xfixes.h>
#include <X11/extensions/Xrandr.h>
#include <sys/ipc.h>
#include <sys/shm.h>

namespace quillon::platform {

struct X11Displays::Connection
{
    Display* display = nullptr;
    Window root = 0;
    bool hasShm = false;
    bool hasFixes = false;
    // The shared-memory image of the last capture's size, kept for the next one.
    XImage* shmImage = nullptr;
    XShmSegmentInfo shmInfo{};

    ~Connection()
    {
        releaseShm();
        if (display)
            XCloseDisplay(display);
    }

    void releaseShm()
    {
        if (!shmImage)
            return;
        XShmDetach(display, &shmInfo);
        XDestroyImage(shmImage);
        shmdt(shmInfo.shmaddr);
        shmImage = nullptr;
    }

    XImage* shmImageOfSize(int width, int height)
    {
        if (shmImage && shmImage->width == width && shmImage->height == height)
            return shmImage;
        releaseShm();
        Visual* visual = DefaultVisual(display, DefaultScreen(display));
        const int depth = DefaultDepth(display, DefaultScreen(display));
        XImage* image = XShmCreateImage(display, visual, unsigned(depth), ZPixmap, nullptr,
                                        &shmInfo, unsigned(width), unsigned(height));
        if (!image)
            return nullptr;
        shmInfo.shmid =
            shmget(IPC_PRIVATE, size_t(image->bytes_per_line) * size_t(height), IPC_CREAT | 0600);
        if (shmInfo.shmid < 0) {
            XDestroyImage(image);
            return nullptr;
        }
        shmInfo.shmaddr = image->data = static_cast<char*>(shmat(shmInfo.shmid, nullptr, 0));
        // Marked for removal at once: the segment goes away with the last attachment.
        shmctl(shmInfo.shmid, IPC_RMID, nullptr);
        shmInfo.readOnly = False;
        if (shmInfo.shmaddr == reinterpret_cast<char*>(-1) || !XShmAttach(display, &shmInfo)) {
            image->data = nullptr;
            XDestroyImage(image);
            return nullptr;
        }
        XSync(display, False);
        shmImage = image;
        return image;
    }
};

namespace {

QImage toQImage(const XImage* image)
{
    if (image->bits_per_pixel != 32)
        return {};
    QImage wrapped(reinterpret_cast<const uchar*>(image->data), image->width, image->height,
                   image->bytes_per_line, QImage::Format_RGB32);
    return wrapped.copy();
}

void drawCursor(Display* display, QImage& frame, QPoint origin)
{
    XFixesCursorImage* cursor = XFixesGetCursorImage(display);
    if (!cursor)
        return;
    QImage sprite(int(cursor->width), int(cursor->height), QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < int(cursor->height); ++y)
        for (int x = 0; x < int(cursor->width); ++x)
            sprite.setPixel(x, y, quint32(cursor->pixels[y * cursor->width + x]));
    QPainter painter(&frame);
    painter.drawImage(QPoint(cursor->x - cursor->xhot, cursor->y - cursor->yhot) - origin, sprite);
    XFree(cursor);
}

} // namespace

X11Displays::X11Displays() = default;
X11Displays::~X11Displays() = default;

X11Displays::Connection* X11Displays::connection()
{
    if (m_tried)
        return m_connection.get();
    m_tried = true;
    // XGetImage of an area partly off the root window raises BadMatch: the program's handler,
    // unlike Xlib's default one, does not end the process over it.
    Display* display = x11::openDisplay();
    if (!display)
        return nullptr;
    m_connection = std::make_unique<Connection>();
    m_connection->display = display;
    m_connection->root = DefaultRootWindow(display);
    m_connection->hasShm = XShmQueryExtension(display);
    int eventBase = 0, errorBase = 0;
    m_connection->hasFixes = XFixesQueryExtension(display, &eventBase, &errorBase);
    return m_connection.get();
}

std::vector<DisplayInfo> X11Displays::list()
{
    std::lock_guard guard(m_lock);
    Connection* x = connection();
    if (!x)
        return {};
    std::vector<DisplayInfo> result;
    int count = 0;
    XRRMonitorInfo* monitors = XRRGetMonitors(x->display, x->root, True, &count);
    for (int i = 0; monitors && i < count; ++i) {
        const XRRMonitorInfo& monitor = monitors[i];
        char* name = XGetAtomName(x->display, monitor.name);
        result.push_back({.id = DisplayId(i + 1),
                          .name = name ? QString::fromUtf8(name) : QString(),
                          .bounds = QRectF(monitor.x, monitor.y, monitor.width, monitor.height),
                          .scale = 1,
                          .isMain = monitor.primary != 0});
        if (name)
            XFree(name);
    }
    if (monitors)
        XRRFreeMonitors(monitors);
    if (result.empty()) {
        // No RandR monitors (an old server): the whole screen is one display.
        const int screen = DefaultScreen(x->display);
        result.push_back({.id = 1,
                          .name = QStringLiteral("Screen %1").arg(screen),
                          .bounds = QRectF(0, 0, DisplayWidth(x->display, screen),
                                           DisplayHeight(x->display, screen)),
                          .scale = 1,
                          .isMain = true});
    }
    if (std::none_of(result.begin(), result.end(), [](const auto& d) { return d.isMain; }))
        result.front().isMain = true;
    return result;
}

std::optional<QPointF> X11Displays::pointerLocation()
{
    std::lock_guard guard(m_lock);
    Connection* x = connection();
    if (!x)
        return std::nullopt;
    Window rootReturn = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (!XQueryPointer(x->display, x->root, &rootReturn, &child, &rootX, &rootY, &winX, &winY,
                       &mask))
        return std::nullopt;
    return QPointF(rootX, rootY);
}

bool X11Displays::composited()
{
    std::lock_guard guard(m_lock);
    Connection* x = connection();
    if (!x)
        return false;
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(x->display));
    const Atom selection = XInternAtom(x->display, name.constData(), False);
    return XGetSelectionOwner(x->display, selection) != None;
}

QImage X11Displays::capture(DisplayId id, const CaptureOptions& options)
{
    std::optional<DisplayInfo> display;
    for (const DisplayInfo& each : list())
        if (each.id == id && hasUsableGeometry(each))
            display = each;
    if (!display)
        return {};
    std::lock_guard guard(m_lock);
    Connection* x = connection();
    if (!x)
        return {};
    const QRect area = display->bounds.toAlignedRect();
    QImage frame;
    if (x->hasShm) {
        if (XImage* image = x->shmImageOfSize(area.width(), area.height()))
            if (XShmGetImage(x->display, x->root, image, area.x(), area.y(), AllPlanes))
                frame = toQImage(image);
    }
    if (frame.isNull()) {
        XImage* image = XGetImage(x->display, x->root, area.x(), area.y(), unsigned(area.width()),
                                  unsigned(area.height()), AllPlanes, ZPixmap);
        if (!image)
            return {};
        frame = toQImage(image);
        XDestroyImage(image);
    }
    if (!frame.isNull() && options.showCursor && x->hasFixes)
        drawCursor(x->display, frame, area.topLeft());
    return frame;
}

} // namespace quillon::platform
