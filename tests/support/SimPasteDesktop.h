#pragma once
// The simulated desktop a paste runs on: settings in memory, a pasteboard, the workspace, input
// events (with the keystrokes the program posts), accessibility and the window list, each in place
// of the process-wide one while it lives. The paste tests and the paste benchmark share it.

#include "accessibility/WebAXSession.h"
#include "core/ScopedOverride.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimAccessibility.h"
#include "platform/sim/SimInputEvents.h"
#include "platform/sim/SimPasteboard.h"
#include "platform/sim/SimWindowList.h"
#include "platform/sim/SimWorkspace.h"
#include "tests/support/ScriptedTransport.h"

namespace quillon::testing {

struct SimPasteDesktop
{
    static constexpr qint64 kOwnPid = 1;
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimPasteboard board;
    platform::sim::SimWorkspace workspace;
    platform::ScopedWorkspace scopedWorkspace{workspace};
    platform::sim::SimInputEvents events;
    platform::ScopedInputEvents scopedEvents{events};
    platform::sim::SimAccessibility accessibility;
    platform::ScopedAccessibility scopedAccessibility{accessibility};
    platform::sim::SimWindowList windows;
    platform::ScopedWindowList scopedWindows{windows};
    // No network here: a web target's paste-domain fetch is answered by the script on the pool
    // (in virtual time under a VirtualTime), so no exchange outlives the desktop.
    ScriptedTransport transport;
    ScopedHttpTransport scopedTransport{transport};
    // The web-accessibility switches the paste path turns on belong to this desktop.
    std::shared_ptr<WebAXSession> webAX = WebAXSession::make(kOwnPid);
    ScopedOverride<WebAXSession> scopedWebAX{*webAX};

    // Launches the application and brings it to the front; the workspace's notification is
    // delivered on the main executor.
    void front(const QString& bundleId, qint64 pid)
    {
        workspace.launch({.bundleId = bundleId, .pid = pid});
        workspace.setFront(pid);
    }
};

} // namespace quillon::testing
