#pragma once
// The process's connection to the desktop's display server (on Linux the X server DISPLAY names,
// platform/linux/X11Connection.h), through which the workspace lists the running applications
// and the front one, and an application is brought to the front. It is the application's
// services' own, built when first asked for, and closed as they go, after the workspace's watch
// that reads through it from a thread of its own has ended (Workspace::close()).
//
// Code that reads the real desktop without the application's services (a test, a helper
// program) puts a connection of its own in place for its scope (ScopedDesktopConnection). A read
// with none in place ends the process with "No X server connection in place": a fault of the
// caller's setup, which a connection made of its own would hide while nothing closed it.
//
// Threading: any thread.

#include "core/BuiltOnUse.h"

#include <memory>

namespace quillon::platform {

class X11Connection;

// The slot that puts the connection where the reads find it: it connects on first use.
using DesktopConnectionSlot = BuiltOnUse<X11Connection>;
std::unique_ptr<DesktopConnectionSlot> makeDesktopConnectionSlot();

// A connection of its own in place for one scope, closed with it once the watch of the workspace
// in place has ended, as the application's services end it.
class ScopedDesktopConnection
{
public:
    ScopedDesktopConnection();
    ~ScopedDesktopConnection();
    ScopedDesktopConnection(const ScopedDesktopConnection&) = delete;
    ScopedDesktopConnection& operator=(const ScopedDesktopConnection&) = delete;

private:
    std::unique_ptr<DesktopConnectionSlot> m_slot;
    ScopedOverride<DesktopConnectionSlot> m_inPlace;
};

} // namespace quillon::platform
