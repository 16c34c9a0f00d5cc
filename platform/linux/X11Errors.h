#pragma once
// The program's one X error handler. Xlib keeps a single handler for the whole process, so a
// facility that installed its own silenced every other's (a refused key grab went unnoticed once
// the displays had connected). Every Xlib connection of the program is opened here; each error
// goes to the trap that made the failing request (same connection, serial at or after the trap's
// first request), and an error no trap waits for is ignored, where Xlib's default handler would
// end the process over a window that has just gone.

#include <X11/Xlib.h>

namespace quillon::platform::x11 {

// XOpenDisplay(nullptr) with the program's error handler in place; null without a display. A
// connection that breaks (the X server went away) does not end the process: its requests then
// fail at once.
Display* openDisplay();

// Whether the server of a connection opened by openDisplay went away. Xlib, asked again on such a
// connection, may wait on its own lock for good, so its owners stop asking.
bool connectionLost(Display* display);

// Collects the errors of the requests made on one connection while it lives, from the thread
// that makes them.
class ErrorTrap
{
public:
    explicit ErrorTrap(Display* display);
    ~ErrorTrap();
    ErrorTrap(const ErrorTrap&) = delete;
    ErrorTrap& operator=(const ErrorTrap&) = delete;

    // Waits until the server has answered every request made so far and gives the error code
    // of the first of this trap's requests that failed; 0 when none did.
    int sync();

private:
    friend int routeError(Display* display, XErrorEvent* error);
    Display* const m_display;
    const unsigned long m_firstSerial;
    int m_errorCode = 0; // guarded by the lock of the trap list
};

} // namespace quillon::platform::x11
