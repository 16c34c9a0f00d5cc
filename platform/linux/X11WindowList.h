#pragma once
// The window list of an X11 desktop from its EWMH window manager: the managed windows in
// stacking order (_NET_CLIENT_LIST_STACKING, reversed to front first) with their frame in root
// coordinates (decorations included), _NET_WM_PID, the class of WM_CLASS as owner name and
// _NET_WM_NAME (or WM_NAME) as title. Docks, panels, notifications, splash screens and
// override-redirect windows are not ordinary windows: they get a non-zero layer. Hidden
// (minimised) windows and windows of other desktops are left out. Empty without a display or
// a window manager.

#include "platform/WindowList.h"

#include <mutex>

typedef struct _XDisplay Display;

namespace quillon::platform {

class X11WindowList : public WindowList
{
public:
    X11WindowList();
    ~X11WindowList() override;
    QVariantList windows() const override;

private:
    mutable std::mutex m_lock; // guards m_display
    Display* m_display = nullptr;
};

} // namespace quillon::platform
