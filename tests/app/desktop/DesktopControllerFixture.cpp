#include "DesktopControllerFixture.h"

#include <X11/Xlib.h>

namespace quillon::app::testing {

DesktopControllerFixture::DesktopControllerFixture()
    : display(XOpenDisplay(nullptr))
{
}

DesktopControllerFixture::~DesktopControllerFixture()
{
    if (display)
        XCloseDisplay(display);
}

} // namespace quillon::app::testing
