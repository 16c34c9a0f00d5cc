#include "platform/linux/X11Errors.h"

#include <algorithm>
#include <mutex>
#include <set>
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

namespace {

std::mutex g_displaysLock;
// The connections opened here; guarded by g_displaysLock. Never destroyed: Xlib's handler reads
// it at any time.
auto* g_ownDisplays = new std::set<Display*>;
// The handler in place before ours (the toolkit's); guarded by g_displaysLock.
XIOErrorHandler g_otherConnectionLoss = nullptr;

// The connections of ours whose server went away; guarded by g_displaysLock. Never destroyed.
auto* g_lostDisplays = new std::set<Display*>;

bool isOwn(Display* display)
{
    std::lock_guard guard(g_displaysLock);
    return g_ownDisplays->contains(display);
}

// Xlib's own handling of a broken connection, and the toolkit's, end the process from whichever
// thread met it (the capture queue's, mid-recording) while the others run on. On a connection of
// ours the handler returns, and so does the exit handler after it: the requests made on the
// display from then on fail at once, and the owner finds the display gone. The toolkit's own
// connection keeps the toolkit's handling (its end of the process is rescued, see
// core/ProcessExit.h).
int onConnectionLoss(Display* display)
{
    if (isOwn(display)) {
        std::lock_guard guard(g_displaysLock);
        g_lostDisplays->insert(display);
        return 0;
    }
    XIOErrorHandler other = nullptr;
    {
        std::lock_guard guard(g_displaysLock);
        other = g_otherConnectionLoss;
    }
    return other ? other(display) : 0;
}

void keepRunningAfterConnectionLoss(Display*, void*) {}

} // namespace

Display* openDisplay()
{
    static std::once_flag installed;
    std::call_once(installed, [] { XSetErrorHandler(routeError); });
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return nullptr;
    XSetIOErrorExitHandler(display, keepRunningAfterConnectionLoss, nullptr);
    std::lock_guard guard(g_displaysLock);
    g_ownDisplays->insert(display);
    // The toolkit installs its handler when it connects, which may be after our first display.
    if (const XIOErrorHandler previous = XSetIOErrorHandler(onConnectionLoss);
        previous != onConnectionLoss)
        g_otherConnectionLoss = previous;
    return display;
}

bool connectionLost(Display* display)
{
    std::lock_guard guard(g_displaysLock);
    return g_lostDisplays->contains(display);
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
