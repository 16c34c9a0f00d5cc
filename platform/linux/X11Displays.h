#pragma once
// The X11 displays: the monitors XRandR reports (with their output names), the pointer, and
// captures of a monitor's area of the root window through shared memory (XShm), falling back to
// XGetImage, with the cursor drawn in from XFixes.
//
// X11 cannot leave single windows out of a capture of the root window, so this application's
// floating windows appear in captures.

#include "platform/Displays.h"

#include <QImage>

#include <memory>
#include <mutex>

namespace quillon::platform {

class X11Displays : public Displays
{
public:
    X11Displays();
    ~X11Displays() override;

    std::vector<DisplayInfo> list() override;
    std::optional<QPointF> pointerLocation() override;
    QImage capture(DisplayId display, const CaptureOptions& options) override;
    // A compositing manager owns the screen's "_NET_WM_CM_S<n>" selection.
    bool composited() override;

private:
    struct Connection;
    // Opens the connection on first use; null when there is no X display.
    Connection* connection();

    // m_lock guards the connection: Xlib calls on it are made under the lock only.
    std::mutex m_lock;
    std::unique_ptr<Connection> m_connection;
    bool m_tried = false;
    // The last capture, captured into again once its caller let go of it; guarded by m_lock too.
    QImage m_frame;
};

} // namespace quillon::platform
