#include "platform/WindowList.h"

#include "platform/linux/X11WindowList.h"
#include "platform/sim/SimWindowList.h"

namespace quillon::platform {

WindowList& windowList()
{
    return selectFacility<WindowList, sim::SimWindowList, X11WindowList>();
}

} // namespace quillon::platform
