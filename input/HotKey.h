#pragma once
// A global hot key with no hold rules: each press runs its action once. The toggle shortcut and
// the paste-last shortcut are one each, made at launch and kept for the life of the program.
// Registration follows every shortcut change and stands down while a shortcut is captured, so
// the keys being recorded reach the field. Main thread only.

#include "input/Shortcuts.h"
#include "services/Notifications.h"

#include <functional>
#include <memory>
#include <optional>

namespace quillon::input {

class HotKey
{
public:
    enum class Id { toggle = 1, pasteLast = 2 };

    HotKey(Id id, std::function<Shortcut()> shortcut, std::function<void()> action,
           Shortcuts& shortcuts = input::shortcuts());
    ~HotKey();
    HotKey(const HotKey&) = delete;
    HotKey& operator=(const HotKey&) = delete;

    // The live keys, while they exist.
    static HotKey* toggleKey();
    static HotKey* pasteLastKey();

    // Drops the current registration and registers the shortcut; false for a shortcut without
    // a key or one another application holds.
    bool registerShortcut(const Shortcut& shortcut);
    // Registers the current shortcut again, or stands down while a capture runs.
    void refresh();
    bool isRegistered() const { return m_registration.has_value(); }
    Id id() const { return m_id; }

private:
    void unregister();

    Id m_id;
    std::function<Shortcut()> m_shortcut;
    // Shared with the registration, which holds it weakly: a press queued before this key went
    // away does nothing.
    std::shared_ptr<const std::function<void()>> m_action;
    Shortcuts& m_shortcuts;
    std::optional<int> m_registration;
    NotificationObservation m_observation;
};

} // namespace quillon::input
