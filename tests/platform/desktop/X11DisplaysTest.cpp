// The real X11 displays of the headless desktop: XRandR's monitors with their names and geometry
// (Xvfb's screen, and a monitor added to it), the pointer where it was put, captures of one
// monitor's pixels with and without the cursor, and the compositing manager's selection.
#include "platform/linux/X11Displays.h"

#include <QElapsedTimer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <optional>

// Xlib last: its macros (None, Bool, Status) must not reach the headers above.
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/extensions/Xrandr.h>

namespace quillon::platform {
namespace {

constexpr int kDeadlineMs = 10'000;
const QRectF kScreen(0, 0, 1920, 1080);
// Xvfb's one output.
const QString kScreenOutput = QStringLiteral("screen");

// A connection of the test's own, to change the desktop as another client would.
class OtherClient
{
public:
    OtherClient()
        : m_display(XOpenDisplay(nullptr))
    {
    }
    ~OtherClient()
    {
        if (m_display)
            XCloseDisplay(m_display);
    }
    Display* display() const { return m_display; }
    Window root() const { return DefaultRootWindow(m_display); }

private:
    Display* m_display;
};

// A monitor added to the screen as `xrandr --setmonitor NAME GEOMETRY none` adds one: a part of
// the screen with no output of its own. Deleted again when it goes.
class AddedMonitor
{
public:
    AddedMonitor(const char* name, QRect area, bool primary)
    {
        XRRMonitorInfo* monitor = XRRAllocateMonitor(m_client.display(), 0);
        m_name = XInternAtom(m_client.display(), name, False);
        monitor->name = m_name;
        monitor->primary = primary;
        monitor->automatic = False;
        monitor->x = area.x();
        monitor->y = area.y();
        monitor->width = area.width();
        monitor->height = area.height();
        monitor->mwidth = area.width() / 4; // millimetres at about 100 dpi
        monitor->mheight = area.height() / 4;
        XRRSetMonitor(m_client.display(), m_client.root(), monitor);
        XRRFreeMonitors(monitor);
        XSync(m_client.display(), False);
    }
    ~AddedMonitor()
    {
        XRRDeleteMonitor(m_client.display(), m_client.root(), m_name);
        XSync(m_client.display(), False);
    }

private:
    OtherClient m_client;
    Atom m_name = 0;
};

// A solid square placed by this program itself, outside the window manager's placement.
class Swatch
{
public:
    Swatch(QRect area, Qt::GlobalColor colour)
    {
        m_widget.setWindowFlags(Qt::X11BypassWindowManagerHint | Qt::FramelessWindowHint);
        m_widget.setAutoFillBackground(true);
        QPalette palette = m_widget.palette();
        palette.setColor(QPalette::Window, colour);
        m_widget.setPalette(palette);
        m_widget.setGeometry(area);
        m_widget.show();
    }

private:
    QWidget m_widget;
};

const DisplayInfo* named(const std::vector<DisplayInfo>& displays, const QString& name)
{
    for (const DisplayInfo& display : displays) {
        if (display.name == name)
            return &display;
    }
    return nullptr;
}

void movePointer(QPoint to)
{
    OtherClient client;
    XTestFakeMotionEvent(client.display(), -1, to.x(), to.y(), CurrentTime);
    XSync(client.display(), False);
}

// The capture once the server has drawn what was shown; a null image when it never did.
QImage captureOnceTrue(X11Displays& displays, DisplayId id, const CaptureOptions& options,
                       const std::function<bool(const QImage&)>& drawn)
{
    QElapsedTimer timer;
    timer.start();
    QImage frame = displays.capture(id, options);
    while (!(drawn(frame)) && timer.elapsed() < kDeadlineMs) {
        QTest::qWait(50);
        frame = displays.capture(id, options);
    }
    return drawn(frame) ? frame : QImage();
}

TEST(X11Displays, TheScreenIsOneMainDisplayNamedAfterItsOutput)
{
    X11Displays displays;
    const std::vector<DisplayInfo> listed = displays.list();
    ASSERT_EQ(listed.size(), 1u);
    EXPECT_EQ(listed[0].name, kScreenOutput);
    EXPECT_EQ(listed[0].bounds, kScreen);
    EXPECT_EQ(listed[0].scale, 1);
    EXPECT_TRUE(listed[0].isMain) << "the only display is the main one, primary or not";
    EXPECT_EQ(listed[0].pixelSize(), kScreen.size());
}

TEST(X11Displays, AnAddedMonitorIsListedWithItsNameGeometryAndPrimaryFlag)
{
    X11Displays displays;
    {
        AddedMonitor right("quillon-right", QRect(960, 0, 960, 1080), true);
        const std::vector<DisplayInfo> listed = displays.list();
        const DisplayInfo* added = named(listed, "quillon-right");
        ASSERT_TRUE(added) << listed.size() << " displays";
        EXPECT_EQ(added->bounds, QRectF(960, 0, 960, 1080));
        EXPECT_TRUE(added->isMain);
        EXPECT_EQ(std::count_if(listed.begin(), listed.end(), [](auto& d) { return d.isMain; }), 1);
        std::set<DisplayId> ids;
        for (const DisplayInfo& display : listed)
            ids.insert(display.id);
        EXPECT_EQ(ids.size(), listed.size()) << "every display has an id of its own";
    }
    const std::vector<DisplayInfo> after = displays.list();
    EXPECT_FALSE(named(after, "quillon-right")) << "a deleted monitor is gone at the next list";
    EXPECT_TRUE(std::any_of(after.begin(), after.end(), [](auto& d) { return d.isMain; }));
}

TEST(X11Displays, ACaptureHoldsItsOwnMonitorsPixels)
{
    X11Displays displays;
    AddedMonitor right("quillon-right", QRect(960, 0, 960, 1080), false);
    const DisplayInfo* monitor = nullptr;
    const std::vector<DisplayInfo> listed = displays.list();
    monitor = named(listed, "quillon-right");
    ASSERT_TRUE(monitor);
    // A red square on the right monitor, 100 points in from its left edge.
    const Swatch red(QRect(1060, 200, 120, 120), Qt::red);
    const CaptureOptions noCursor{.showCursor = false};
    auto redAt = [](QPoint point) {
        return [point](const QImage& frame) {
            return !frame.isNull() && frame.pixelColor(point) == QColor(Qt::red);
        };
    };
    const QImage frame = captureOnceTrue(displays, monitor->id, noCursor, redAt({160, 260}));
    ASSERT_FALSE(frame.isNull()) << "the square never showed in the monitor's capture";
    EXPECT_EQ(frame.size(), QSize(960, 1080));
    EXPECT_NE(frame.pixelColor(40, 260), QColor(Qt::red)) << "left of the square";

    EXPECT_TRUE(displays.capture(DisplayId(99), noCursor).isNull()) << "no such display";
}

TEST(X11Displays, ThePointerIsWhereItWasPutAndDrawnIntoCapturesWhenAsked)
{
    X11Displays displays;
    const Swatch red(QRect(300, 300, 200, 200), Qt::red);
    movePointer({400, 400});
    EXPECT_EQ(displays.pointerLocation(), QPointF(400, 400));

    const DisplayId screen = displays.list().front().id;
    auto redAtPointer = [](const QImage& frame) {
        return !frame.isNull() && frame.pixelColor(310, 310) == QColor(Qt::red);
    };
    const QImage bare = captureOnceTrue(displays, screen, {.showCursor = false}, redAtPointer);
    ASSERT_FALSE(bare.isNull());
    EXPECT_EQ(bare.pixelColor(400, 400), QColor(Qt::red)) << "no cursor in this capture";
    const QImage withCursor = displays.capture(screen, {.showCursor = true});
    const QImage aroundTip = withCursor.copy(QRect(392, 392, 24, 24));
    EXPECT_NE(aroundTip, bare.copy(QRect(392, 392, 24, 24))) << "the cursor is drawn in";
    EXPECT_EQ(withCursor.copy(QRect(300, 300, 60, 60)), bare.copy(QRect(300, 300, 60, 60)))
        << "and only there";
}

TEST(X11Displays, ACaptureReusesTheLastFramesBufferOnlyOnceItsHolderLetGo)
{
    X11Displays displays;
    const DisplayId screen = displays.list().front().id;
    const CaptureOptions noCursor{.showCursor = false};
    auto colourAt = [](QColor colour) {
        return [colour](const QImage& frame) {
            return !frame.isNull() && frame.pixelColor(400, 400) == colour;
        };
    };
    std::optional<Swatch> swatch(std::in_place, QRect(300, 300, 200, 200), Qt::blue);
    ASSERT_FALSE(captureOnceTrue(displays, screen, noCursor, colourAt(Qt::blue)).isNull());

    QImage first = displays.capture(screen, noCursor);
    const uchar* firstBuffer = first.constBits();
    const QSize size = first.size();
    first = QImage();
    // What a fresh allocation of a frame would get back is taken meanwhile.
    const QImage sameSize(size, QImage::Format_RGB32);
    const QImage second = displays.capture(screen, noCursor);
    EXPECT_EQ(second.constBits(), firstBuffer) << "a frame no one holds is captured into again";

    // Held, a frame keeps its pixels: the next capture goes to a buffer of its own.
    swatch.emplace(QRect(300, 300, 200, 200), Qt::red);
    const QImage third = captureOnceTrue(displays, screen, noCursor, colourAt(Qt::red));
    ASSERT_FALSE(third.isNull());
    EXPECT_NE(third.constBits(), second.constBits());
    EXPECT_EQ(second.pixelColor(400, 400), QColor(Qt::blue));
}

TEST(X11Displays, CompositedWhileAClientOwnsTheCompositorSelection)
{
    X11Displays displays;
    EXPECT_FALSE(displays.composited()) << "openbox composites nothing";
    OtherClient compositor;
    const Window window =
        XCreateSimpleWindow(compositor.display(), compositor.root(), 0, 0, 1, 1, 0, 0, 0);
    const QByteArray name =
        "_NET_WM_CM_S" + QByteArray::number(DefaultScreen(compositor.display()));
    const Atom selection = XInternAtom(compositor.display(), name.constData(), False);
    XSetSelectionOwner(compositor.display(), selection, window, CurrentTime);
    XSync(compositor.display(), False);
    EXPECT_TRUE(displays.composited());
    XDestroyWindow(compositor.display(), window);
    XSync(compositor.display(), False);
    EXPECT_FALSE(displays.composited()) << "the selection goes with its owner's window";
}

} // namespace
} // namespace quillon::platform
