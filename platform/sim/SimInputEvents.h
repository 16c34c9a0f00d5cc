#pragma once
// A scriptable key and pointer desktop: tests post events and see which taps swallowed them and
// what reached the applications; other applications' taps, taken hot keys, the system's hot
// keys and secure input are set by the script. The layout is US English.

#include "platform/InputEvents.h"

#include <map>
#include <memory>
#include <mutex>
#include <set>

namespace quillon::platform::sim {

class SimInputEvents : public InputEvents
{
public:
    enum class Placement { front, back };

    // Posts an event as the keyboard sends it, synchronously, through the taps front first and
    // then the hot keys; gives whether it was swallowed. Monitors see it either way. A button or
    // wheel event over a window of this process in the scripted window list is over it.
    TapVerdict postKey(KeyEvent event);
    TapVerdict postPointer(PointerEvent event);
    // What reached the applications, in order.
    std::vector<KeyEvent> deliveredKeys() const;
    std::vector<PointerEvent> deliveredPointerEvents() const;

    // Another process's tap; with a handler it sees the key events it watches and may swallow
    // any of them (other applications' taps claim whatever they like).
    int addForeignTap(TapInfo info, KeyTapHandler handler = {},
                      Placement placement = Placement::front);
    void setTapEnabled(int tap, bool enabled);
    void removeForeignTap(int tap) { removeTap(tap); }
    // Refuses new taps (no permission, no display).
    void setRefusesTaps(bool refuses);
    void setAvailability(Availability availability);
    // Symbols unless told otherwise.
    void setKeyNaming(KeyNaming naming) { m_keyNaming = naming; }
    // A combination another application holds: registering it fails.
    void setHotKeyTaken(std::uint16_t keyCode, std::uint64_t modifiers, bool taken);
    void setSystemHotKeys(std::vector<SystemHotKey> keys);
    void setSecureInput(bool on);
    void setPhysicalModifierFlags(std::uint64_t flags);
    // The key claims a tap holds now (what a grabbing desktop would hold back).
    std::vector<KeyClaim> keyClaims(int tap) const;
    std::vector<int> buttonClaims(int tap) const;
    std::size_t registeredHotKeyCount() const;
    // The keystrokes the program posted, and what the focused application does with each (at
    // once); the key monitors see each one's down and up afterwards on the main executor, with
    // the origin thisProcess.
    struct Keystroke
    {
        std::uint16_t keyCode = 0;
        std::uint64_t flags = 0;
        bool operator==(const Keystroke&) const = default;
    };
    std::vector<Keystroke> postedKeystrokes() const;
    void setOnKeystroke(std::function<void(const Keystroke&)> onKeystroke);
    // Posts nothing, as a desktop without an event source.
    void setRefusesKeystrokes(bool refuses);

    Availability availability() const override;
    std::optional<int> installKeyTap(KeyTapHandler handler) override;
    void setKeyClaims(int tap, std::vector<KeyClaim> claims) override;
    std::optional<int> installButtonTap(PointerTapHandler handler) override;
    void setButtonClaims(int tap, std::vector<int> buttons) override;
    void removeTap(int tap) override;
    int addKeyMonitor(KeyObserver observer) override;
    int addPointerMonitor(PointerObserver observer) override;
    void removeMonitor(int token) override;
    std::uint64_t physicalModifierFlags() const override;
    QPointF pointerLocation() const override;
    bool secureInputEnabled() const override;
    std::optional<QString> characterOfKey(std::uint16_t keyCode,
                                          std::uint64_t modifiers) const override;
    std::optional<int> registerHotKey(std::uint16_t keyCode, std::uint64_t modifiers,
                                      Work action) override;
    void unregisterHotKey(int token) override;
    std::vector<TapInfo> tapList() const override;
    std::vector<SystemHotKey> systemHotKeys() const override;
    PostedKeystroke postKeystroke(std::uint16_t keyCode, std::uint64_t flags) override;
    bool postPointerEvent(PointerEvent::Type type, QPointF at) override;
    bool warpPointer(QPointF to) override;
    std::uint64_t pasteModifier() const override;
    HoldChords holdChords() const override;
    // The other platform's rule unless a test sets the Linux one.
    void setHoldChords(HoldChords chords);
    KeyNaming keyNaming() const override { return m_keyNaming; }

private:
    struct Tap
    {
        TapInfo info;
        bool foreign = false;
        KeyTapHandler keyHandler;
        PointerTapHandler pointerHandler;
        std::vector<KeyClaim> keyClaims;
        std::vector<int> buttonClaims;
    };
    struct HotKey
    {
        std::uint16_t keyCode;
        std::uint64_t modifiers;
        Work action;
    };

    bool claimed(const Tap& tap, const KeyEvent& event) const;
    int insertTap(Tap tap, Placement placement);

    // Guards every member; handlers are called with it released, on copies, so they may call
    // back in.
    mutable std::mutex m_lock;
    std::vector<Tap> m_taps; // front first
    std::map<int, KeyObserver> m_keyMonitors;
    std::map<int, PointerObserver> m_pointerMonitors;
    std::map<int, HotKey> m_hotKeys;
    std::set<std::pair<std::uint16_t, std::uint64_t>> m_takenHotKeys;
    std::vector<SystemHotKey> m_systemHotKeys;
    std::vector<KeyEvent> m_deliveredKeys;
    std::vector<PointerEvent> m_deliveredPointer;
    // Keys whose press a tap swallowed: their release goes the same way, as a grab's does.
    std::map<std::uint16_t, int> m_heldBy;
    std::map<int, int> m_buttonHeldBy;
    std::uint64_t m_physicalFlags = 0;
    QPointF m_pointer;
    bool m_refusesTaps = false;
    bool m_refusesKeystrokes = false;
    std::vector<Keystroke> m_keystrokes;
    std::function<void(const Keystroke&)> m_onKeystroke;
    bool m_secureInput = false;
    HoldChords m_holdChords = HoldChords::keysBeforeStart;
    Availability m_availability = Availability::available;
    KeyNaming m_keyNaming = KeyNaming::symbols;
    int m_nextToken = 1;
    // Work it posts to the main executor does nothing once the desktop is gone (main thread).
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace quillon::platform::sim
