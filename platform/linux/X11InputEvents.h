#pragma once
// Key and pointer events of an X11 desktop, on a connection of our own. XInput2 raw events show
// every key and button whoever has the focus; what a tap claims is grabbed on the root window
// (with the Caps Lock and Num Lock variants), so the X server hands it to us alone. Grabs
// belong to the connection: when the process ends, however it ends, the server frees them.
// Keystrokes are posted through XTest, past our own grabs, and told apart from everyone else's
// when they come back (see OwnKeystrokes). Raw button events carry no position: the pointer, and
// whether a window of this process is under it, is read at each of them. Any input during a
// hold of the talk key counts as a chord with it (see HoldChords). Only the main thread uses it.

#include "platform/InputEvents.h"

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>

class QSocketNotifier;
typedef struct _XDisplay Display;

namespace quillon::platform {

class X11InputEvents : public InputEvents
{
public:
    X11InputEvents();
    ~X11InputEvents() override;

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
    KeyNaming keyNaming() const override { return KeyNaming::names; }

private:
    struct KeyTap
    {
        KeyTapHandler handler;
        std::vector<KeyClaim> claims;
    };
    struct ButtonTap
    {
        PointerTapHandler handler;
        std::vector<int> buttons;
    };
    struct HotKey
    {
        unsigned xKeyCode;
        unsigned mask;
        Work action;
    };
    using Grab = std::pair<unsigned, unsigned>; // X key code or button, modifier mask

    bool connected() const { return m_display != nullptr; }
    void readEvents();
    struct SeenEvent
    {
        unsigned code = 0;
        bool press = false;
        unsigned long serverTime = 0;
        bool operator==(const SeenEvent&) const = default;
    };

    // The key events this process posted that have not come back from the server yet.
    class OwnKeystrokes
    {
    public:
        void posted(unsigned xKeyCode, bool press, double at);
        // Whether the event is one of ours, which it then stops waiting for. sourceDevice is
        // the slave device the event came from; none for core events, which do not say.
        bool takeBack(unsigned xKeyCode, bool press, std::optional<int> sourceDevice, double at);
        void setXTestDevice(std::optional<int> device) { m_xtestDevice = device; }

    private:
        struct Posted
        {
            unsigned xKeyCode = 0;
            bool press = false;
            double at = 0;
        };
        std::deque<Posted> m_waiting; // oldest first
        std::optional<int> m_xtestDevice;
    };

    void runHotKeys(unsigned xKeyCode, unsigned state);
    bool seenBefore(unsigned code, bool press, unsigned long serverTime);
    void handleRawKey(unsigned xKeyCode, bool press, unsigned long serverTime,
                      std::optional<int> sourceDevice);
    // The XTest slave keyboard of the master keyboard this connection types with, the client
    // pointer's master made fixed first.
    std::optional<int> pinXTestKeyboard();
    // Posts one key event through XTest and remembers it as ours; false when XTest refused it.
    bool fakeKey(unsigned xKeyCode, bool press);
    void handleRawButton(unsigned xButton, bool press, unsigned long serverTime);
    // Reads the pointer and reports a move when it moved; gives whether the read succeeded.
    bool reportMotion();
    // Whether a window of this process is under the pointer: the deepest window there, or one
    // holding it (a frame of the window manager holds an application's window, the tray's
    // window holds our icon), was made by the toolkit's connection.
    PointerEvent::Over windowUnderPointer() const;
    void dispatch(const KeyEvent& event);
    void dispatch(const PointerEvent& event);
    std::optional<std::uint16_t> canonical(unsigned xKeyCode) const;
    std::uint64_t currentFlags() const;
    void updateKeyGrabs();
    void updateButtonGrabs();
    // Grabs in every lock variant; false when another client holds one of them (all undone).
    bool grabKey(unsigned xKeyCode, unsigned mask);
    void ungrabKey(unsigned xKeyCode, unsigned mask);
    // Our grabs, key taps' and hot keys', that take this key with exactly this X modifier mask.
    std::vector<Grab> grabsCatching(unsigned xKeyCode, unsigned mask) const;
    bool grabButton(unsigned xButton);
    void ungrabButton(unsigned xButton);

    // The resource ids a connection makes: every window the toolkit made carries its base.
    struct ResourceIds
    {
        unsigned long base = 0;
        unsigned long mask = 0;
        bool contains(unsigned long id) const { return mask != 0 && (id & ~mask) == base; }
    };

    Display* m_display = nullptr;
    ResourceIds m_toolkitIds;
    int m_xinputOpcode = 0;
    bool m_hasXTest = false;
    unsigned m_fnKeyCode = 0;
    Availability m_availability = Availability::noDisplay;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::map<int, KeyTap> m_keyTaps;
    std::map<int, ButtonTap> m_buttonTaps;
    std::map<int, KeyObserver> m_keyMonitors;
    std::map<int, PointerObserver> m_pointerMonitors;
    std::map<int, HotKey> m_hotKeys;
    std::set<Grab> m_keyGrabs;
    std::set<unsigned> m_buttonGrabs;
    // Held keys: everyone else's, and those of the keystrokes this process posted.
    std::set<std::uint16_t> m_heldKeys;
    std::set<std::uint16_t> m_ownHeldKeys;
    std::set<int> m_heldButtons;
    QPointF m_pointer;
    bool m_motionPending = false;
    SeenEvent m_lastSeen;
    OwnKeystrokes m_ownKeystrokes;
    int m_nextToken = 1;
};

} // namespace quillon::platform
