/*
 * Turns the key events of a running capture into a stored shortcut. begin() hooks up handle(),
 * which gathers modifiers until they are all released or another key goes down, and passes the
 * result to accept(). A candidate that breaks the rules of its kind sets the error and leaves the
 * capture running; one that passes ends the capture before it is stored. setToggle() and
 * setPasteLast() also work without a capture. Whatever ends a capture goes through stop().
 */
#include "input/ShortcutCapture.h"

#include "input/HotKey.h"
#include "services/L.h"

namespace quillon::input {

namespace {

using namespace modifier;
using platform::KeyEvent;

// Shift is left out because it is not enough to go with an ordinary key: Shift+A is refused for
// toggle and paste-last.
constexpr std::uint64_t kHotKeyModifiers = kControl | kOption | kCommand;
constexpr std::uint64_t kTalkKeyModifiers = kControl | kOption | kCommand | kFunction;
const QString kChanged = QStringLiteral("changed");

// Registration comes before the write, so a shortcut that fails to register reaches neither the
// slot nor the setting. On failure the slot still holds the old shortcut, which is what gets
// registered again. With a null key the shortcut is stored without being registered.
bool storeHotKey(Shortcuts& shortcuts, ShortcutKind kind, HotKey* key, const Shortcut& shortcut)
{
    if (key && !key->registerShortcut(shortcut)) {
        key->registerShortcut(shortcuts.current(kind));
        return false;
    }
    shortcuts.setCurrent(kind, shortcut);
    shortcuts.save(kind, shortcut);
    return true;
}

} // namespace

ShortcutCapture::ShortcutCapture(Shortcuts& shortcuts, platform::LocalKeyEvents& keys)
    : m_shortcuts(shortcuts)
    , m_keys(keys)
{
}

ShortcutCapture::~ShortcutCapture()
{
    stop();
}

bool ShortcutCapture::setToggle(Shortcuts& shortcuts, const Shortcut& shortcut)
{
    return storeHotKey(shortcuts, ShortcutKind::toggle, HotKey::toggleKey(), shortcut);
}

bool ShortcutCapture::setPasteLast(Shortcuts& shortcuts, const Shortcut& shortcut)
{
    return storeHotKey(shortcuts, ShortcutKind::pasteLast, HotKey::pasteLastKey(), shortcut);
}

NotificationObservation ShortcutCapture::observe(NotificationCenter::Observer observer)
{
    return {m_observers, kChanged, std::move(observer)};
}

void ShortcutCapture::changed()
{
    m_observers.post(kChanged);
}

void ShortcutCapture::begin(ShortcutKind kind)
{
    // Ends a capture that is still running; otherwise its two tokens would be overwritten below
    // and could no longer be removed.
    stop();
    m_active = kind;
    m_error.reset();
    m_live.clear();
    m_peak = 0;
    m_pressed.clear();
    // The talk key and the hot keys let go of their keys before the first event arrives here.
    m_shortcuts.setCapturing(true);
    // stop() removes both, and the destructor stops: neither outlives the capture.
    m_monitor = m_keys.addMonitor([this](const KeyEvent& event) { return handle(event); });
    m_resignObserver = m_keys.addResignObserver([this] { stop(); });
    changed();
}

void ShortcutCapture::stop()
{
    for (std::optional<int>* token : {&m_monitor, &m_resignObserver}) {
        if (*token)
            m_keys.remove(**token);
        token->reset();
    }
    // Read before the reset, so that observers hear of a stop only when a capture really ended;
    // begin(), reset() and the destructor also call this with none running.
    const bool wasActive = m_active.has_value();
    m_active.reset();
    m_live.clear();
    m_shortcuts.setCapturing(false);
    if (wasActive)
        changed();
}

Shortcut ShortcutCapture::candidate() const
{
    // The side is set only when a single key code was seen. Right Ctrl alone gives the control
    // flag plus its key code as side; Control with Shift leaves two codes in the set and gives no
    // side.
    Shortcut shortcut{m_peak, std::nullopt, std::nullopt};
    if (m_pressed.size() == 1)
        shortcut.side = *m_pressed.begin();
    return shortcut;
}

bool ShortcutCapture::handle(const KeyEvent& event)
{
    if (!m_active)
        return false;
    const ShortcutKind kind = *m_active;
    switch (event.type) {
    case KeyEvent::Type::flagsChanged: {
        if (isSideKeyDown(event.keyCode, event.flags))
            m_pressed.insert(event.keyCode);
        const std::uint64_t held = event.flags & kShortcutMask;
        if (held) {
            // Modifiers only add up until all are released. After Control, then Option, then
            // Option let go, held is Control but the peak is still both, and both are submitted
            // when Control goes up.
            m_peak |= held;
            m_live = candidate().displayText();
            changed();
        } else if (m_peak) {
            // Built before the clearing because candidate() reads the peak and the pressed keys.
            // They are emptied before accept(), so a refused attempt leaves nothing behind for the
            // next one.
            const Shortcut released = candidate();
            m_peak = 0;
            m_pressed.clear();
            m_live.clear();
            accept(released, kind);
        }
        break;
    }
    case KeyEvent::Type::keyDown: {
        const std::uint64_t held = eventModifiers(event.flags, event.keyCode);
        // Escape alone cancels and keeps the stored shortcut; with a modifier held it is a
        // candidate like other keys.
        if (event.keyCode == keycode::kEscape && !held) {
            stop();
            break;
        }
        accept({held, event.keyCode, std::nullopt}, kind);
        break;
    }
    case KeyEvent::Type::keyUp:
        break;
    }
    return true;
}

void ShortcutCapture::refuse(ShortcutKind kind, const QString& key)
{
    m_error = Refusal{kind, L(key)};
    changed();
}

void ShortcutCapture::announce()
{
    m_shortcuts.center().post(notification::kSettingsChanged);
}

void ShortcutCapture::accept(const Shortcut& candidate, ShortcutKind kind)
{
    m_error.reset();
    if (kind == ShortcutKind::talk) {
        // With a key, the talk shortcut must be F1 to F20 or carry Control, Option, Command or fn:
        // F5 passes, Shift+A does not. Without a key, one shortcut flag is enough.
        const bool acceptable = candidate.keyCode ? isFunctionKey(*candidate.keyCode) ||
                                                        (candidate.modifiers & kTalkKeyModifiers)
                                                  : (candidate.modifiers & kShortcutMask) != 0;
        if (!acceptable)
            return refuse(kind, "main.key.invalidTalk");
        if (candidate == m_shortcuts.toggle() || candidate == m_shortcuts.pasteLast())
            return refuse(kind, "main.key.same");
        stop();
        // The slot is replaced before save() posts its change, so a listener that reads current()
        // finds the new shortcut.
        m_shortcuts.setCurrent(ShortcutKind::talk, candidate);
        m_shortcuts.save(ShortcutKind::talk, candidate);
        // Linux asks no permission for the tap, so there is no settings pane to open here.
        announce();
        changed();
        return;
    }

    if (!candidate.keyCode)
        return refuse(kind, "main.key.needKey");
    // eventModifiers() has already dropped the fn flag that table keys carry by themselves, so a
    // recorded F5 passes here while fn with a letter does not.
    if (candidate.usesFunction())
        return refuse(kind, "main.key.invalidToggle");
    if (!(candidate.modifiers & kHotKeyModifiers) && !isFunctionKey(*candidate.keyCode))
        return refuse(kind, "main.key.invalidToggle");
    const Shortcut other =
        kind == ShortcutKind::toggle ? m_shortcuts.pasteLast() : m_shortcuts.toggle();
    if (candidate == m_shortcuts.talk() || candidate == other)
        return refuse(kind, "main.key.same");
    stop();
    const bool stored = kind == ShortcutKind::toggle ? setToggle(m_shortcuts, candidate)
                                                     : setPasteLast(m_shortcuts, candidate);
    // Unlike after refuse(), the capture is already over here. The message stays until the next
    // begin(), accept() or reset().
    if (!stored)
        m_error = Refusal{kind, L("main.key.taken")};
    announce();
    changed();
}

void ShortcutCapture::reset(ShortcutKind kind)
{
    stop();
    m_error.reset();
    const Shortcut fallback = defaultShortcut(kind);
    switch (kind) {
    case ShortcutKind::talk:
        m_shortcuts.setCurrent(kind, fallback);
        m_shortcuts.save(kind, fallback);
        break;
    case ShortcutKind::toggle:
        setToggle(m_shortcuts, fallback); // a held default leaves the old one in place
        break;
    case ShortcutKind::pasteLast:
        // Stored even when it cannot register: the health monitor reports it taken.
        if (!setPasteLast(m_shortcuts, fallback)) {
            m_shortcuts.setCurrent(kind, fallback);
            m_shortcuts.save(kind, fallback);
        }
        break;
    }
    announce();
    changed();
}

ShortcutCapture& shortcutCapture()
{
    // The default arguments create the shared Shortcuts first, so it is destroyed later and still
    // exists when this destructor calls stop().
    static ShortcutCapture shared;
    return shared;
}

} // namespace quillon::input
