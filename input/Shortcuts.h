#pragma once
// The three current shortcuts (talk, toggle, paste-last), each loaded once from its setting and
// replaced only through the shortcut capture; whether a capture runs; and the system's own hot
// keys, looked up at most once a minute. Saves and capture changes post
// "QuillonShortcutsChanged".

#include "input/Shortcut.h"
#include "platform/InputEvents.h"
#include "services/Notifications.h"

#include <array>
#include <mutex>
#include <optional>
#include <vector>

namespace quillon::input {

enum class ShortcutKind { talk, toggle, pasteLast };

QString settingsKey(ShortcutKind kind);
Shortcut defaultShortcut(ShortcutKind kind);

class Shortcuts
{
public:
    explicit Shortcuts(NotificationCenter& center = notifications(),
                       platform::InputEvents& events = platform::inputEvents());

    // The stored shortcut under a settings key; none when absent or unreadable.
    static std::optional<Shortcut> load(const QString& key);

    Shortcut current(ShortcutKind kind) const;
    Shortcut talk() const { return current(ShortcutKind::talk); }
    Shortcut toggle() const { return current(ShortcutKind::toggle); }
    Shortcut pasteLast() const { return current(ShortcutKind::pasteLast); }
    // Writes the slot only; save() stores it.
    void setCurrent(ShortcutKind kind, const Shortcut& shortcut);
    // Stores the shortcut under the kind's key, then posts the change.
    void save(ShortcutKind kind, const Shortcut& shortcut);

    bool isCapturing() const;
    // Posts the change when the flag changes.
    void setCapturing(bool capturing);

    // The desktop's own hot keys: a minute old at most.
    std::vector<platform::SystemHotKey> systemHotKeys();
    // The shortcut has a key and the desktop itself answers that combination.
    bool takenBySystem(const Shortcut& shortcut);

    NotificationCenter& center() { return m_center; }
    platform::InputEvents& events() { return m_events; }

private:
    NotificationCenter& m_center;
    platform::InputEvents& m_events;
    // Guards the members below.
    mutable std::mutex m_lock;
    mutable std::array<std::optional<Shortcut>, 3> m_slots;
    bool m_capturing = false;
    std::optional<std::pair<double, std::vector<platform::SystemHotKey>>> m_systemKeys;
};

// The process-wide current shortcuts.
Shortcuts& shortcuts();

} // namespace quillon::input
