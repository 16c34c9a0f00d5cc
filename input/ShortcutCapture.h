#pragma once
// Records a new shortcut while a shortcut field captures: the key events become a candidate,
// which is validated for the field's kind and either stored (the toggle and paste-last ones
// registered as hot keys first) or refused with a message, the capture going on. While it runs
// the talk key and the hot keys stand still and hold nothing back. The keys come from the
// program's own windows, which never see them, and the capture ends when one of those windows
// loses the focus. Main thread only.

#include "input/Shortcuts.h"
#include "platform/LocalKeyEvents.h"
#include "services/Notifications.h"

#include <functional>
#include <optional>
#include <set>

namespace quillon::input {

class ShortcutCapture
{
public:
    struct Refusal
    {
        ShortcutKind kind;
        QString text;
        bool operator==(const Refusal&) const = default;
    };

    explicit ShortcutCapture(Shortcuts& shortcuts = input::shortcuts(),
                             platform::LocalKeyEvents& keys = platform::localKeyEvents());
    ~ShortcutCapture();
    ShortcutCapture(const ShortcutCapture&) = delete;
    ShortcutCapture& operator=(const ShortcutCapture&) = delete;

    // Told after every change of active, live or error (the fields redraw) while the
    // observation lasts.
    NotificationObservation observe(NotificationCenter::Observer observer);

    void begin(ShortcutKind kind);
    // Ends a capture; safe when none runs. The last refusal stays.
    void stop();
    // One key event while capturing; true when it is the capture's (all of them are).
    bool handle(const platform::KeyEvent& event);
    void accept(const Shortcut& candidate, ShortcutKind kind);
    void reset(ShortcutKind kind);

    Shortcuts& shortcuts() const { return m_shortcuts; }
    const std::optional<ShortcutKind>& active() const { return m_active; }
    const QString& live() const { return m_live; }
    const std::optional<Refusal>& error() const { return m_error; }

    // Stores a toggle or paste-last shortcut once its hot key took it; false (nothing stored,
    // the previous one registered again) when another application holds it.
    static bool setToggle(Shortcuts& shortcuts, const Shortcut& shortcut);
    static bool setPasteLast(Shortcuts& shortcuts, const Shortcut& shortcut);

private:
    Shortcut candidate() const;
    void refuse(ShortcutKind kind, const QString& key);
    void announce();
    void changed();

    Shortcuts& m_shortcuts;
    platform::LocalKeyEvents& m_keys;
    // The observers of active, live and error, under one name of a centre of their own.
    NotificationCenter m_observers;
    std::optional<int> m_monitor;
    std::optional<int> m_resignObserver;
    std::optional<ShortcutKind> m_active;
    QString m_live;
    std::optional<Refusal> m_error;
    std::uint64_t m_peak = 0;
    std::set<std::uint16_t> m_pressed;
};

// The capture every shortcut field shares.
ShortcutCapture& shortcutCapture();

} // namespace quillon::input
