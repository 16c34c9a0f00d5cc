#pragma once
// The applications of an X11 desktop, read from its EWMH window manager: each process with a
// managed top-level window (_NET_CLIENT_LIST) is one application, told by the window's
// _NET_WM_PID or, where the window does not say it, by the process the X server knows for its
// client (X-Resource), with the class of WM_CLASS as its id and name; a process whose windows are
// all panels, docks, palettes and the like (by _NET_WM_WINDOW_TYPE, or kept off the task bar by
// _NET_WM_STATE_SKIP_TASKBAR) is an accessory, any other a regular one. Windows of clients on other
// hosts (WM_CLIENT_MACHINE) are left out: their process ids name no process here. Every read waits
// at most kX11ReadDeadline; a server that does not answer in time, no display and no window manager
// all give no application. The reads go through the X server connection in place
// (platform/DesktopConnection.h); with none in place they end the process. Any thread.

#include "platform/Workspace.h"

#include <QStringList>

#include <chrono>
#include <optional>
#include <vector>

namespace quillon::platform {

// How long one listing may wait for the X server before it gives up.
inline constexpr std::chrono::milliseconds kX11ReadDeadline{500};

// One entry per process, in the order the window manager lists their first windows (the order
// they were mapped in); this process is among them when it has a managed window.
std::vector<RunningApplication> x11RunningApplications();
// The same listing, or none when the server could not be read in time: an empty list is a
// desktop without applications, not a failed read.
std::optional<std::vector<RunningApplication>> readX11RunningApplications();

// The application of the window the window manager made active (_NET_ACTIVE_WINDOW), described
// as x11RunningApplications() describes it. None without an active window or its process id.
std::optional<RunningApplication> x11ActiveApplication();

// Asks the window manager to bring the application with this id to the front, as a task bar
// does (_NET_ACTIVE_WINDOW sent to the root window): its frontmost managed window on this machine
// whose WM_CLASS, either part, or _GTK_APPLICATION_ID is the id, without regard to case. False
// when no such window shows or the server did not answer in time.
bool x11ActivateApplication(const QString& applicationId);

// Whether the window with the keyboard focus, or the nearest of its ancestors that has a window
// type, is a notification (_NET_WM_WINDOW_TYPE_NOTIFICATION, or KDE's critical notification).
// False without a focus, a typed window or an answer in time.
bool x11FocusInNotification();

// The other names windows of the application with this id showed so far: the instance part of
// WM_CLASS and the desktop-file id of _GTK_APPLICATION_ID, where they differ from the id.
QStringList x11NamesOf(const QString& bundleId);

} // namespace quillon::platform
