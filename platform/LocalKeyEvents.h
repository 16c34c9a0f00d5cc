#pragma once
// The key events of this program's own windows, before any widget sees them: local monitors that
// may swallow what they handle, and the moment one of the windows stops being the key window
// (the focus moves to another of them or out of the program). Codes and flags are the canonical
// ones of platform/KeyCodes.h. Main thread only.

#include "platform/Facility.h"
#include "platform/InputEvents.h"

#include <functional>

namespace quillon::platform {

class LocalKeyEvents
{
public:
    // True: the event is swallowed, the window never sees it.
    using Monitor = std::function<bool(const KeyEvent&)>;
    using ResignObserver = std::function<void()>;

    virtual ~LocalKeyEvents() = default;

    // Key down, key up and flags changed of the program's windows. While a monitor is installed
    // the windows' own shortcuts do not fire: their keys go to the monitor.
    virtual int addMonitor(Monitor monitor) = 0;
    // Told each time a window of the program loses the keyboard focus.
    virtual int addResignObserver(ResignObserver observer) = 0;
    // Removes a monitor or an observer; unknown tokens are ignored.
    virtual void remove(int token) = 0;
};

// The process-wide source of the selected desktop.
LocalKeyEvents& localKeyEvents();
// Test hook: puts a source in place for one scope.
using ScopedLocalKeyEvents = ScopedFacility<LocalKeyEvents>;

} // namespace quillon::platform
