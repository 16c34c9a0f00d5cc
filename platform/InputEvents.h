#pragma once
// The desktop's key and pointer events: system-wide taps that see every event before the
// applications do and may swallow the ones they claim, passive monitors, the physical modifier
// state, the keyboard layout, global hot keys and the list of installed taps. Codes and flags
// are the canonical ones of platform/KeyCodes.h; positions are global points, y growing
// downwards. Every handler runs on the main executor.

#include "core/Executor.h"
#include "platform/Facility.h"
#include "platform/KeyCodes.h"

#include <QPointF>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

namespace quillon::platform {

struct KeyEvent
{
    // The raw values are the event type numbers the talk keys compare.
    enum class Type { keyDown = 10, keyUp = 11, flagsChanged = 12 };

    Type type = Type::keyDown;
    std::uint16_t keyCode = 0;
    // Device-independent modifier flags with the device bits of the modifier keys held, as they
    // are after the event.
    std::uint64_t flags = 0;
    bool isRepeat = false;
    // Host clock seconds.
    double time = 0;
    // Who made it: a keyboard (the user's, or another program typing as the user), or this
    // process's own postKeystroke, which the monitors see like any other key.
    enum class Origin { outside, thisProcess };
    Origin origin = Origin::outside;

    bool operator==(const KeyEvent&) const = default;
};

struct PointerEvent
{
    enum class Type { moved, buttonDown, buttonUp, dragged, scrolled };

    Type type = Type::moved;
    // A mousebutton number; meaningful for the button and drag types.
    int button = mousebutton::kLeft;
    QPointF position;
    // Scroll amounts in lines, positive up and left.
    double scrollDX = 0;
    double scrollDY = 0;
    std::uint64_t flags = 0;
    double time = 0;
    // Whose window the pointer is over at a button or wheel event: another application's, or
    // one of this process's own (its windows, menus, pill and tray icon), which then takes it.
    enum class Over { otherApplication, thisProcess };
    Over over = Over::otherApplication;

    bool operator==(const PointerEvent&) const = default;
};

enum class TapVerdict { pass, swallow };

// Which events of a posted keystroke reached the desktop.
struct PostedKeystroke
{
    bool down = false;
    bool up = false;
    bool any() const { return down || up; }
};

// What other input does to a hold of a modifier talk key.
enum class HoldChords {
    // A key pressed before the recording started makes the press a key combination; what comes
    // later is the user's own use of the keyboard while dictating.
    keysBeforeStart,
    // Any other key, button or wheel during the hold is a chord with the talk key, whenever it
    // comes: where the talk key is a modifier applications take chords of (Right Ctrl on Linux),
    // Ctrl+C or Ctrl+click is never a dictation.
    anyInput,
};

// A key a tap may swallow. A desktop that cannot ask its tap about each event grabs its claims
// in advance; everything else is only watched there.
struct KeyClaim
{
    std::uint16_t keyCode = 0;
    // The exact modifier flags the key must come with; none for any (a modifier key alone).
    std::optional<std::uint64_t> modifiers;

    bool operator==(const KeyClaim&) const = default;
};

// One entry of the desktop's list of installed taps, front first.
struct TapInfo
{
    enum class Location { hid = 0, session = 1, annotatedSession = 2 };
    enum class Option { activeFilter = 0, listenOnly = 1 };

    int tapID = 0;
    Location location = Location::hid;
    Option option = Option::activeFilter;
    // Bit n set: the tap watches events of type n (10 key down, 11 key up, 12 flags changed,
    // 25 to 27 other-mouse down, up and dragged).
    std::uint64_t eventsOfInterest = 0;
    qint64 tappingProcess = 0;
    // 0 for all processes.
    qint64 processBeingTapped = 0;
    bool enabled = true;
};

inline constexpr std::uint64_t kFlagsChangedMask = 1u << 12;
inline constexpr std::uint64_t kKeyEventsMask = (1u << 10) | (1u << 11) | (1u << 12);
inline constexpr std::uint64_t kOtherMouseEventsMask = (1u << 25) | (1u << 26) | (1u << 27);

// A system hot key the desktop itself answers (a symbolic hot key), as key code and the
// modifier flags it needs.
struct SystemHotKey
{
    std::uint16_t keyCode = 0;
    std::uint64_t modifiers = 0;
    bool operator==(const SystemHotKey&) const = default;
};

class InputEvents
{
public:
    using KeyTapHandler = std::function<TapVerdict(const KeyEvent&)>;
    using KeyObserver = std::function<void(const KeyEvent&)>;
    using PointerTapHandler = std::function<TapVerdict(const PointerEvent&)>;
    using PointerObserver = std::function<void(const PointerEvent&)>;

    // Why global keys are not available; the desktop reports the first that applies.
    enum class Availability { available, needsX11Session, noDisplay };

    virtual ~InputEvents() = default;

    virtual Availability availability() const = 0;

    // Installs a key tap in front of every other: it sees each key event of the desktop first
    // and swallows those it claims and answers swallow to. Nothing when the desktop refuses it.
    virtual std::optional<int> installKeyTap(KeyTapHandler handler) = 0;
    virtual void setKeyClaims(int tap, std::vector<KeyClaim> claims) = 0;
    // A pointer tap for the other buttons (middle, back, forward): swallows the events of its
    // claimed buttons.
    virtual std::optional<int> installButtonTap(PointerTapHandler handler) = 0;
    virtual void setButtonClaims(int tap, std::vector<int> buttons) = 0;
    // Gives the tap back; what it held is released at once.
    virtual void removeTap(int tap) = 0;

    // Watch only: every key or pointer event that reached the desktop, swallowed ones included,
    // and the keys this process posted, marked as its own.
    virtual int addKeyMonitor(KeyObserver observer) = 0;
    virtual int addPointerMonitor(PointerObserver observer) = 0;
    virtual void removeMonitor(int token) = 0;

    // The modifiers physically held now, whoever swallowed their events.
    virtual std::uint64_t physicalModifierFlags() const = 0;
    virtual QPointF pointerLocation() const = 0;
    // Secure keyboard input (a password field holds every key for itself).
    virtual bool secureInputEnabled() const = 0;

    // The characters a key types with the current layout (shift the only modifier taken into
    // account), lower case; none when it types nothing.
    virtual std::optional<QString> characterOfKey(std::uint16_t keyCode,
                                                  std::uint64_t modifiers) const = 0;

    // Registers a global hot key; its action runs on the main executor at each press. Nothing
    // when another application already holds the combination or the desktop has no hot keys.
    virtual std::optional<int> registerHotKey(std::uint16_t keyCode, std::uint64_t modifiers,
                                              Work action) = 0;
    virtual void unregisterHotKey(int token) = 0;

    // The installed taps, front first; only this process's own where the desktop shows no
    // others.
    virtual std::vector<TapInfo> tapList() const = 0;
    // The desktop's own enabled hot keys.
    virtual std::vector<SystemHotKey> systemHotKeys() const = 0;

    // Posts a key down then key up of a canonical key code with exactly these canonical
    // modifier flags into the focused application, as if typed, nothing waited in between. The
    // key monitors see its events with the origin thisProcess.
    virtual PostedKeystroke postKeystroke(std::uint16_t keyCode, std::uint64_t flags) = 0;
    // Posts a pointer move, or a press or release of the left button, at a point in desktop
    // coordinates (top-left origin), as the hardware would: the window under it gets the event
    // as from the user. Only moved, buttonDown and buttonUp are posted; false when the desktop
    // posted nothing.
    virtual bool postPointerEvent(PointerEvent::Type type, QPointF at) = 0;
    // Puts the pointer at the point without a press (to give the user's pointer back after a
    // posted click); false when it could not.
    virtual bool warpPointer(QPointF to) = 0;
    // The modifier of the paste chord: command on the other platform, control on Linux.
    virtual std::uint64_t pasteModifier() const = 0;
    // How other input during a held modifier talk key counts.
    virtual HoldChords holdChords() const = 0;

    // How the desktop's own menus and settings write key combinations: the other platform's
    // symbols ("⌥⌘R", "Right ⌃") or the names Linux desktops use ("Alt+Super+R", "Right Ctrl").
    enum class KeyNaming { symbols, names };
    virtual KeyNaming keyNaming() const = 0;
};

// The process-wide event source of the selected desktop.
InputEvents& inputEvents();
// Test hook: puts an event source in place for one scope.
using ScopedInputEvents = ScopedFacility<InputEvents>;

} // namespace quillon::platform
