/*
 * Keeps every simulated part as a member and installs most of them through a Scoped object beside
 * it, so the code under test finds them while the fixture lives. A test builds an event with the
 * helpers, posts it to the desktop, then moves the virtual time or runs the pending work to see
 * the effect. Members are destroyed in reverse order, so each Scoped object goes before the part
 * it was given.
 */
#pragma once
// A simulated keyboard desktop in virtual time for the talk-key tests: the events, the settings,
// the running applications and the session events are all the test's own.

#include "core/VirtualTime.h"
#include "input/Shortcuts.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimInputEvents.h"
#include "platform/sim/SimLocalKeyEvents.h"
#include "platform/sim/SimSessionEvents.h"
#include "platform/sim/SimWorkspace.h"
#include "services/Notifications.h"

#include <memory>

namespace quillon::tests {

struct KeysFixture
{
    // Declared first, so the clock outlives everything below it.
    VirtualTime time;
    platform::sim::SimInputEvents desktop;
    platform::ScopedInputEvents scopedDesktop{desktop};
    // The program's own windows.
    platform::sim::SimLocalKeyEvents windows;
    platform::ScopedLocalKeyEvents scopedWindows{windows};
    std::shared_ptr<platform::MemoryDefaults> store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings scopedSettings{store};
    platform::sim::SimSessionEvents sessionEvents;
    platform::ScopedSessionEvents scopedSessionEvents{sessionEvents};
    platform::sim::SimWorkspace workspace;
    NotificationCenter center;
    // Built from the center and the desktop, so it has to come after both.
    input::Shortcuts shortcuts{center, desktop};

    // A modifier has no down or up event of its own: its bit in the flags means pressed, and 0
    // means released.
    platform::KeyEvent flags(std::uint16_t keyCode, std::uint64_t flags) const
    {
        return {.type = platform::KeyEvent::Type::flagsChanged, .keyCode = keyCode, .flags = flags};
    }
    platform::KeyEvent down(std::uint16_t keyCode, std::uint64_t flags = 0,
                            bool repeat = false) const
    {
        return {.type = platform::KeyEvent::Type::keyDown,
                .keyCode = keyCode,
                .flags = flags,
                .isRepeat = repeat};
    }
    platform::KeyEvent up(std::uint16_t keyCode, std::uint64_t flags = 0) const
    {
        return {.type = platform::KeyEvent::Type::keyUp, .keyCode = keyCode, .flags = flags};
    }
};

} // namespace quillon::tests
