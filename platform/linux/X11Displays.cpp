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

#include <cstring>

#include <poll.h>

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

// Copies the image's pixels into `frame`, whose buffer is kept when no one else holds it and it
// has the image's size: a fresh frame per capture (8 MB at 1080p) is what the allocator keeps.
bool copyInto(const XImage* image, QImage& frame)
{
    if (image->bits_per_pixel != 32)
        return false;
    const QSize size(image->width, image->height);
    if (!frame.isDetached() || frame.size() != size || frame.format() != QImage::Format_RGB32)
        frame = QImage(size, QImage::Format_RGB32);
    if (frame.isNull())
        return false;
    const qsizetype rowBytes = qsizetype(size.width()) * 4;
    for (int y = 0; y < size.height(); ++y)
        std::memcpy(frame.scanLine(y), image->data + qsizetype(y) * image->bytes_per_line,
                    size_t(rowBytes));
    return true;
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

// Whether the server hung up on the connection. Xlib, asked on a connection the server has just
// closed, may wait on its own lock for good once the loss is handled elsewhere, so a server that
// went away is not asked at all.
bool serverHungUp(Display* display)
{
    pollfd socket{.fd = ConnectionNumber(display), .events = POLLRDHUP, .revents = 0};
    return poll(&socket, 1, 0) > 0 && (socket.revents & (POLLRDHUP | POLLHUP | POLLERR)) != 0;
}

} // namespace

X11Displays::X11Displays() = default;
X11Displays::~X11Displays() = default;

X11Displays::Connection* X11Displays::connection()
{
    if (m_tried) {
        const bool usable = m_connection && !x11::connectionLost(m_connection->display)
            && !serverHungUp(m_connection->display);
        return usable ? m_connection.get() : nullptr;
    }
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
    bool captured = false;
    if (x->hasShm) {
        if (XImage* image = x->shmImageOfSize(area.width(), area.height()))
            if (XShmGetImage(x->display, x->root, image, area.x(), area.y(), AllPlanes))
                captured = copyInto(image, m_frame);
    }
    if (!captured) {
        XImage* image = XGetImage(x->display, x->root, area.x(), area.y(), unsigned(area.width()),
                                  unsigned(area.height()), AllPlanes, ZPixmap);
        if (!image)
            return {};
        captured = copyInto(image, m_frame);
        XDestroyImage(image);
    }
    if (!captured)
        return {};
    if (options.showCursor && x->hasFixes)
        drawCursor(x->display, m_frame, area.topLeft());
    // Shared with the caller; whoever writes to it gets a copy of its own.
    return m_frame;
}

} // namespace quillon::platform
