/*
 * Keeps the current shortcuts in memory in front of the settings. current() fills a slot on first
 * use, setCurrent() changes only the slot and save() only the setting, so a lasting change needs
 * both calls. One mutex guards the slots, the capture flag and the cached system hot keys, and it
 * is released before a change is posted.
 */
#include "input/Shortcuts.h"

#include "core/Clock.h"
#include "platform/Defaults.h"

namespace quillon::input {

namespace {

constexpr double kSystemHotKeysLifetime = 60;

} // namespace

QString settingsKey(ShortcutKind kind)
{
    switch (kind) {
    case ShortcutKind::talk:
        return QStringLiteral("talkShortcut");
    case ShortcutKind::toggle:
        return QStringLiteral("toggleShortcut");
    case ShortcutKind::pasteLast:
        return QStringLiteral("pasteLastShortcut");
    }
    return {};
}

Shortcut defaultShortcut(ShortcutKind kind)
{
    switch (kind) {
    case ShortcutKind::talk:
        return Shortcut::defaultTalk();
    case ShortcutKind::toggle:
        return Shortcut::defaultToggle();
    case ShortcutKind::pasteLast:
        return Shortcut::defaultPasteLast();
    }
    return {};
}

Shortcuts::Shortcuts(NotificationCenter& center, platform::InputEvents& events)
    : m_center(center)
    , m_events(events)
{
}

std::optional<Shortcut> Shortcuts::load(const QString& key)
{
    const auto data = platform::settings()->data(key);
    if (!data)
        return std::nullopt;
    return Shortcut::fromData(*data);
}

Shortcut Shortcuts::current(ShortcutKind kind) const
{
    std::lock_guard guard(m_lock);
    // The kind's value, 0 to 2, is the index, so a further kind needs a larger array. A default
    // used here fills the slot but is not written to the settings.
    auto& slot = m_slots[std::size_t(kind)];
    if (!slot)
        slot = load(settingsKey(kind)).value_or(defaultShortcut(kind));
    return *slot;
}

void Shortcuts::setCurrent(ShortcutKind kind, const Shortcut& shortcut)
{
    std::lock_guard guard(m_lock);
    m_slots[std::size_t(kind)] = shortcut;
}

void Shortcuts::save(ShortcutKind kind, const Shortcut& shortcut)
{
    platform::settings()->setObject(settingsKey(kind), shortcut.toData());
    m_center.post(notification::kShortcutsChanged);
}

bool Shortcuts::isCapturing() const
{
    std::lock_guard guard(m_lock);
    return m_capturing;
}

void Shortcuts::setCapturing(bool capturing)
{
    {
        std::lock_guard guard(m_lock);
        if (m_capturing == capturing)
            return;
        m_capturing = capturing;
    }
    // Posted after the lock is released: the mutex is not recursive, so an observer calling
    // isCapturing() during the post would otherwise block.
    m_center.post(notification::kShortcutsChanged);
}

std::vector<platform::SystemHotKey> Shortcuts::systemHotKeys()
{
    const double now = currentClock().uptime();
    {
        std::lock_guard guard(m_lock);
        if (m_systemKeys && now - m_systemKeys->first < kSystemHotKeysLifetime)
            return m_systemKeys->second;
    }
    auto keys = m_events.systemHotKeys();
    std::lock_guard guard(m_lock);
    m_systemKeys = {now, keys};
    return keys;
}

bool Shortcuts::takenBySystem(const Shortcut& shortcut)
{
    if (!shortcut.keyCode)
        return false;
    // Both sides are reduced to the same four modifier bits, so fn plays no part. Control-option
    // becomes 0x1000 + 0x800 = 0x1800 and matches only a system key with exactly those two.
    const std::uint32_t wanted = carbonModifiers(shortcut.modifiers) & kCarbonModifierMask;
    for (const auto& key : systemHotKeys()) {
        if (key.keyCode == *shortcut.keyCode &&
            (carbonModifiers(key.modifiers) & kCarbonModifierMask) == wanted)
            return true;
    }
    return false;
}

Shortcuts& shortcuts()
{
    static Shortcuts current;
    return current;
}

} // namespace quillon::input
