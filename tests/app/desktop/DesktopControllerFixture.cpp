/*
 * Ties an X display connection to the fixture's lifetime.
 */
#include "DesktopControllerFixture.h"

#include <X11/Xlib.h>

namespace quillon::app::testing {

DesktopControllerFixture::DesktopControllerFixture()
    : m_display(XOpenDisplay(nullptr))
{
}

DesktopControllerFixture::~DesktopControllerFixture()
{
    // Null when XOpenDisplay failed; XCloseDisplay would dereference it.
    if (m_display)
        XCloseDisplay(m_display);
}

} // namespace quillon::app::testing
