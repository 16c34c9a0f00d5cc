#include "platform/linux/X11Errors.h"

#include <algorithm>
#include <mutex>
#include <vector>

namespace quillon::platform::x11 {

namespace {

std::mutex g_trapsLock;
// The traps alive on every connection, oldest first; guarded by g_trapsLock.
std::vector<ErrorTrap*>& traps()
{
    static std::vector<ErrorTrap*> list;
    return list;
}

} // namespace

// Runs on the thread whose request failed, inside Xlib: it must not call Xlib itself.
int routeError(Display* display, XErrorEvent* error)
{
    std::lock_guard guard(g_trapsLock);
    std::vector<ErrorTrap*>& list = traps();
    // The newest trap of the connection that was open when the request was made owns it.
    const auto owner = std::find_if(list.rbegin(), list.rend(), [&](const ErrorTrap* trap) {
        return trap->m_display == display && error->serial >= trap->m_firstSerial;
    });
    if (owner != list.rend() && (*owner)->m_errorCode == 0)
        (*owner)->m_errorCode = error->error_code;
    return 0;
}

Display* openDisplay()
{
    static std::once_flag installed;
    std::call_once(installed, [] { XSetErrorHandler(routeError); });
    return XOpenDisplay(nullptr);
}

ErrorTrap::ErrorTrap(Display* display)
    : m_display(display)
    , m_firstSerial(NextRequest(display))
{
    std::lock_guard guard(g_trapsLock);
    traps().push_back(this);
}

ErrorTrap::~ErrorTrap()
{
    std::lock_guard guard(g_trapsLock);
    std::erase(traps(), this);
}

int ErrorTrap::sync()
{
    XSync(m_display, False);
    std::lock_guard guard(g_trapsLock);
    return m_errorCode;
}

} // namespace quillon::platform::x11
