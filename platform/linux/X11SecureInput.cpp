#include "platform/linux/X11SecureInput.h"

#include "platform/linux/X11Errors.h"
#include <X11/Xlib.h>

namespace quillon::platform {

X11SecureInput::X11SecureInput()
    : m_display(x11::openDisplay())
{
}

X11SecureInput::~X11SecureInput()
{
    if (m_display)
        XCloseDisplay(m_display);
}

SecureInputHolder X11SecureInput::holder() const
{
    std::lock_guard guard(m_lock);
    if (!m_display)
        return {};
    // Asking for the keyboard is the only way to learn whether someone else has it; a grab we
    // get is given back at once.
    const int result = XGrabKeyboard(m_display, DefaultRootWindow(m_display), False, GrabModeAsync,
                                     GrabModeAsync, CurrentTime);
    if (result == GrabSuccess)
        XUngrabKeyboard(m_display, CurrentTime);
    XSync(m_display, False);
    return {.unnamedClient = result == AlreadyGrabbed || result == GrabFrozen};
}

} // namespace quillon::platform
