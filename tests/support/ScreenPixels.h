#pragma once
// What the headless desktop's screen really shows, for tests that look at it: the root window's
// pixels (the X server's own, as XGetImage gives them), where a point of Qt's lies among them at
// the desktop's scale, and a compositing manager a test may start. The test desktop has one
// screen, at the origin.

#include "platform/Displays.h"
#include "tests/support/EventLoopWaits.h"

#include <QColor>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QScreen>

#include <cmath>
#include <cstdlib>

namespace quillon::testing {

// The X server's pixels to Qt's point (QT_SCALE_FACTOR, or the screen's own scale).
inline double screenScale()
{
    return QGuiApplication::primaryScreen()->devicePixelRatio();
}

// The X server's pixel that holds a point of the screen, in Qt's coordinates.
inline QPoint pixelOf(const QPointF& point)
{
    const double scale = screenScale();
    return {int(std::floor(point.x() * scale)), int(std::floor(point.y() * scale))};
}

// The pixels wholly inside a rectangle of the screen, in Qt's coordinates.
inline QRect pixelsInside(const QRectF& rect)
{
    const double scale = screenScale();
    const QPoint topLeft(int(std::ceil(rect.left() * scale)), int(std::ceil(rect.top() * scale)));
    const QPoint end(int(std::floor(rect.right() * scale)), int(std::floor(rect.bottom() * scale)));
    return {topLeft, QSize(end.x() - topLeft.x(), end.y() - topLeft.y())};
}

// The whole screen as it shows now, the program's own floating windows included.
inline QImage shownScreen()
{
    const auto display = platform::displayAt(platform::displays().list(), std::nullopt);
    if (!display)
        return {};
    return platform::displays().capture(display->id,
                                        {.leaveOutOwnFloatingWindows = false, .showCursor = false});
}

inline bool nearColour(const QColor& seen, const QColor& expected, int tolerance = 8)
{
    return std::abs(seen.red() - expected.red()) < tolerance &&
           std::abs(seen.green() - expected.green()) < tolerance &&
           std::abs(seen.blue() - expected.blue()) < tolerance;
}

// xcompmgr, running from `start()` until the object goes.
class CompositingManager
{
public:
    // Whether it took the compositing selection within the deadline.
    bool start()
    {
        m_process.start(QStringLiteral("xcompmgr"), {});
        return m_process.waitForStarted() &&
               waitUntil([] { return platform::displays().composited(); });
    }
    ~CompositingManager()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(kDeadlineMs);
        }
    }

private:
    QProcess m_process;
};

} // namespace quillon::testing
