/*
 * Keeps one global key registration in step with a shortcut that is read afresh through a function
 * at each refresh. Construction enters the object in the slot for its id, registers at once and
 * then refreshes on every shortcut change. A refresh during a capture only drops the registration,
 * so another one is needed afterwards to bring it back.
 */
#include "input/HotKey.h"

#include "services/TestBuild.h"

namespace quillon::input {

namespace {

// Gives out the pointer by reference, so the constructor and destructor can set and clear it in
// place.
HotKey*& toggleSlot()
{
    static HotKey* key = nullptr;
    return key;
}

HotKey*& pasteLastSlot()
{
    static HotKey* key = nullptr;
    return key;
}

} // namespace

HotKey::HotKey(Id id, std::function<Shortcut()> shortcut, std::function<void()> action,
               Shortcuts& shortcuts)
    : m_id(id)
    , m_shortcut(std::move(shortcut))
    , m_action(std::make_shared<const std::function<void()>>(std::move(action)))
    , m_shortcuts(shortcuts)
{
    (id == Id::toggle ? toggleSlot() : pasteLastSlot()) = this;
    refresh();
    m_observation = NotificationObservation(m_shortcuts.center(), notification::kShortcutsChanged,
                                            [this] { refresh(); });
}

HotKey::~HotKey()
{
    unregister();
    HotKey*& slot = m_id == Id::toggle ? toggleSlot() : pasteLastSlot();
    // A newer key with the same id may have taken the slot; its entry must stay.
    if (slot == this)
        slot = nullptr;
}

HotKey* HotKey::toggleKey()
{
    return toggleSlot();
}

HotKey* HotKey::pasteLastKey()
{
    return pasteLastSlot();
}

void HotKey::unregister()
{
    if (m_registration)
        m_shortcuts.events().unregisterHotKey(*m_registration);
    m_registration.reset();
}

bool HotKey::registerShortcut(const Shortcut& shortcut)
{
    // The old registration goes first, so a shortcut without a key leaves nothing registered.
    unregister();
    if (!shortcut.keyCode)
        return false;
    // The press is consumed either way; a yielded copy does nothing with it.
    m_registration = m_shortcuts.events().registerHotKey(*shortcut.keyCode,
                                                         shortcut.modifiers & ~modifier::kFunction,
                                                         [action = std::weak_ptr(m_action)] {
                                                             // The lock keeps the action alive until it returns,
                                                             // even if running it destroys this key.
                                                             const auto live = action.lock();
                                                             if (live && !TestBuild::keysYielded())
                                                                 (*live)();
                                                         });
    return isRegistered();
}

void HotKey::refresh()
{
    if (m_shortcuts.isCapturing())
        unregister();
    else
        registerShortcut(m_shortcut());
}

} // namespace quillon::input
