#pragma once
// The window server's list of on-screen windows without desktop elements, front to back, as
// plain entries: "number" (integer), "layer" (integer; 0 for ordinary windows), "pid" (the
// owner's process id), "ownerName", "name" (the title) and "bounds" ({"X", "Y", "Width",
// "Height"} in global points, y growing downwards). Readers parse and check each entry.

#include "platform/Facility.h"

#include <QVariantList>

namespace quillon::platform {

class WindowList
{
public:
    virtual ~WindowList() = default;
    virtual QVariantList windows() const = 0;
};

WindowList& windowList();

using ScopedWindowList = ScopedFacility<WindowList>;

} // namespace quillon::platform
