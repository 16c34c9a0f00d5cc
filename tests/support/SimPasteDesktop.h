#pragma once
// The simulated desktop a paste runs on: the screen-reading one (accessibility, the workspace, the
// window list...) with settings in memory, a pasteboard and input events (with the keystrokes the
// program posts) and the paste's state files, each in place of the process-wide one while it
// lives. The paste tests and the paste benchmark share it.

#include "accessibility/WebAXSession.h"
#include "core/ScopedInstance.h"
#include "core/ScopedOverride.h"
#include "paste/PasteDomains.h"
#include "paste/WebImageMemory.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimInputEvents.h"
#include "platform/sim/SimPasteboard.h"
#include "tests/support/ScriptedTransport.h"
#include "tests/support/SimScreenDesktop.h"

namespace quillon::testing {

struct SimPasteDesktop : SimScreenDesktop
{
    static constexpr qint64 kOwnPid = 1;
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    platform::sim::SimPasteboard board;
    platform::sim::SimInputEvents events;
    platform::ScopedInputEvents scopedEvents{events};
    // No network here: a web target's paste-domain fetch is answered by the script on the pool
    // (in virtual time under a VirtualTime), so no exchange outlives the desktop.
    ScriptedTransport transport;
    ScopedHttpTransport scopedTransport{transport};
    // The web-accessibility switches the paste path turns on belong to this desktop.
    std::shared_ptr<WebAXSession> webAX = WebAXSession::make(kOwnPid);
    ScopedOverride<WebAXSession> scopedWebAX{*webAX};
    // The paste-domain lists' cache and the web image memory, with their writers' queues.
    ScopedInstance<PasteDomains::Store> pasteDomains;
    ScopedInstance<WebImageMemory::Store> webImages;

    // Launches the application and brings it to the front; the workspace's notification is
    // delivered on the main executor.
    void front(const QString& bundleId, qint64 pid)
    {
        workspace.launch({.bundleId = bundleId, .pid = pid});
        workspace.setFront(pid);
    }
};

} // namespace quillon::testing
