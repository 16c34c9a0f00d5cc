#pragma once
// The current shortcuts of a test: in memory, with their change notifications and the hot keys
// of a simulated desktop, apart from the user's settings.

#include "input/Shortcuts.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimInputEvents.h"
#include "services/Notifications.h"

#include <memory>

namespace quillon::testing {

struct ShortcutDesk
{
    std::shared_ptr<platform::MemoryDefaults> store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings scopedSettings{store};
    NotificationCenter center;
    platform::sim::SimInputEvents desktop;
    input::Shortcuts shortcuts{center, desktop};
};

} // namespace quillon::testing
