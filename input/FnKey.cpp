/*
 * Turns key events into start, stop and discard calls for a dictation. Events arrive through
 * tapCallback, or through a watch-only monitor while there is no tap, and handle decides whether
 * each belongs to the talk shortcut. press and release keep the state of the one press under way:
 * m_downAt marks it, and m_startWork delays its start so that a key combination can still cancel
 * it. A change of shortcut, setting or tap must be followed by updateClaims, which tells the event
 * source what may be held back.
 */
#include "input/FnKey.h"

#include "platform/Defaults.h"
#include "platform/SessionEvents.h"
#include "services/TestBuild.h"

#include <QMetaType>

namespace quillon::input {

namespace {

using platform::KeyEvent;
using platform::TapVerdict;
using namespace modifier;

// A modifier may be the beginning of a combination, so its start waits 0.15 s. A shortcut with a
// key of its own leaves no such doubt and starts with a delay of 0.
constexpr double kModifierStartDelay = 0.15;
constexpr double kKeyStartDelay = 0;
// Seconds a press that started a recording must last for its release to stop it; after a shorter
// one the recording goes on.
constexpr double kHoldToStop = 0.5;
constexpr Seconds kTapRetryPeriod{3.0};
// Shift or Option with Return is a line break, not a send.
constexpr std::uint64_t kLineBreakModifiers = kShift | kOption;
constexpr std::uint64_t kWithoutFunction = kShift | kControl | kOption | kCommand;

const QString kFnHotkeyKey = QStringLiteral("fnHotkey");

bool isReturn(std::uint16_t keyCode)
{
    return keyCode == keycode::kReturnKey || keyCode == keycode::kKeypadEnter;
}

bool isTheUsers(const KeyEvent& event)
{
    return event.origin == KeyEvent::Origin::outside;
}

} // namespace

FnKey::FnKey(Shortcuts& shortcuts, platform::Workspace& workspace)
    : m_shortcuts(shortcuts)
    , m_events(shortcuts.events())
    , m_workspace(workspace)
{
    // A new shortcut, a capture's start and end, or the talk key switched off: the keys the tap
    // holds back follow at once.
    for (const QString& name : {notification::kShortcutsChanged, notification::kSettingsChanged})
        m_observations.emplace_back(m_shortcuts.center(), name, [this] { updateClaims(); });
}

// The registrations kept as plain numbers do not end with their members, and their callbacks
// capture this, so each is removed by hand.
FnKey::~FnKey()
{
    removeTap();
    for (const int monitor : m_monitors)
        m_events.removeMonitor(monitor);
    if (m_pointerMonitor)
        m_events.removeMonitor(*m_pointerMonitor);
    if (m_wakeObserver)
        platform::sessionEvents().removeObserver(*m_wakeObserver);
}

// A press that passed stores false, so its release passes even when swallow is true. The release
// clears the flag, so a second release without a press between them passes too.
bool FnKey::FnUpRule::apply(bool fnWentDown, bool swallow)
{
    if (fnWentDown) {
        swallowedDown = swallow;
        return swallow;
    }
    const bool verdict = swallow && swallowedDown;
    swallowedDown = false;
    return verdict;
}

bool FnKey::hotkeyEnabled()
{
    const QVariant stored = platform::settings()->object(kFnHotkeyKey);
    if (stored.typeId() != QMetaType::Bool)
        return true;
    return stored.toBool();
}

bool FnKey::keysStandStill() const
{
    return !hotkeyEnabled() || m_shortcuts.isCapturing() || TestBuild::keysYielded();
}

// Can be called again at any time: each part is set up only when it is absent. checkPriority
// relies on this when it fails to make the tap again.
void FnKey::start()
{
    if (!m_pointerMonitor)
        m_pointerMonitor = m_events.addPointerMonitor(
            [this](const platform::PointerEvent& event) { pointerEvent(event); });
    if (installTap())
        return;
    if (m_monitors.empty()) {
        // A monitor cannot hold an event back, so handle's answer is dropped here.
        m_monitors.push_back(m_events.addKeyMonitor([this](const KeyEvent& event) {
            if (!keysStandStill())
                handle(event);
        }));
    }
    if (!m_retryTimer.isActive())
        m_retryTimer =
            Timer::repeating(mainExecutor(), kTapRetryPeriod, [this] { retryInstall(); });
}

// Once the tap is in place the monitors must go, or handle would get the same key event from both.
void FnKey::retryInstall()
{
    if (!installTap())
        return;
    for (const int monitor : m_monitors)
        m_events.removeMonitor(monitor);
    m_monitors.clear();
    m_retryTimer.cancel();
}

bool FnKey::installTap()
{
    if (m_tap)
        return true;
    m_tap = m_events.installKeyTap([this](const KeyEvent& event) { return tapCallback(event); });
    if (!m_tap)
        return false;
    // The new tap has swallowed nothing yet; a flag left from the old one could swallow a release
    // whose press got through.
    m_fnUp.swallowedDown = false;
    updateClaims();
    startPriorityWatch();
    return true;
}

void FnKey::removeTap()
{
    if (!m_tap)
        return;
    m_events.removeTap(*m_tap);
    m_tap.reset();
}

void FnKey::updateClaims()
{
    if (!m_tap)
        return;
    std::vector<platform::KeyClaim> claims;
    const Shortcut talk = m_shortcuts.talk();
    // While the keys stand still the empty list is sent all the same, so that earlier claims do
    // not stay in force.
    if (!keysStandStill()) {
        // A shortcut made of modifiers other than fn claims nothing, because handle lets their
        // events through.
        if (talk.keyCode)
            claims.push_back({*talk.keyCode, talk.modifiers & kWithoutFunction});
        else if (talk.usesFunction())
            claims.push_back({keycode::kFunction, std::nullopt});
    }
    m_events.setKeyClaims(*m_tap, std::move(claims));
}

TapVerdict FnKey::tapCallback(const KeyEvent& event)
{
    // Looked at before the talk key's own checks, so a Return is reported even while the talk key
    // is off or a capture runs.
    if (event.type == KeyEvent::Type::keyDown && !event.isRepeat && isReturn(event.keyCode)) {
        if (!(event.flags & kLineBreakModifiers))
            m_lastReturnAt = currentClock().wallTime();
        if (onReturnPressed)
            onReturnPressed();
    }
    const bool fnEvent =
        event.type == KeyEvent::Type::flagsChanged && event.keyCode == keycode::kFunction;
    const bool fnWentDown = fnEvent && (event.flags & kFunction);
    // Noted before the early return below, so that checkMissedPress can tell whether the press
    // reached the tap.
    if (fnEvent)
        m_fnSeenDown = fnWentDown;

    if (keysStandStill()) {
        if (fnEvent)
            m_fnUp.swallowedDown = false;
        return TapVerdict::pass;
    }
    bool swallow = handle(event);
    if (fnEvent)
        swallow = m_fnUp.apply(fnWentDown, swallow);
    return swallow ? TapVerdict::swallow : TapVerdict::pass;
}

// m_downAt stays set because the key is still down; release then clears it without calling
// onPress, onStart or onStop.
void FnKey::cancelCombo()
{
    m_combo = true;
    m_startWork.cancel();
}

void FnKey::otherInputDuringHold(OtherInput input)
{
    const bool anyInput = m_events.holdChords() == platform::HoldChords::anyInput;
    if (input == OtherInput::pointer && !anyInput)
        return;
    // This also covers a press made during a running recording, since such a press never starts
    // one. Marked as a combination, its release no longer stops that recording.
    if (startPending()) {
        cancelCombo();
        return;
    }
    // After the start, other input matters only where the desktop counts it. m_combo keeps a
    // second key in the same hold from discarding again.
    if (!anyInput || !m_downAt || m_combo)
        return;
    // The press began a recording before the chord showed: the recording is the chord's.
    cancelCombo();
    onDiscard();
}

void FnKey::pointerEvent(const platform::PointerEvent& event)
{
    using Type = platform::PointerEvent::Type;
    if (event.type != Type::buttonDown && event.type != Type::scrolled)
        return;
    // A click on the program's own pill or menu is no chord with an application.
    if (event.over == platform::PointerEvent::Over::thisProcess)
        return;
    if (keysStandStill() || m_shortcuts.talk().keyCode)
        return;
    otherInputDuringHold(OtherInput::pointer);
}

// Takes the three forms of shortcut in turn: one with a key, one modifier on a given side, and a
// set of modifiers. The result says only whether the event belongs to the shortcut; starting and
// stopping happen on the way, through press and release.
bool FnKey::handle(const KeyEvent& event)
{
    // The keystrokes this program posts (its paste chord, its Deletes) are neither the talk key
    // nor a combination that spoils the user's press of it.
    if (keysStandStill() || !isTheUsers(event))
        return false;
    const std::uint64_t held = event.flags & kShortcutMask;
    const Shortcut talk = m_shortcuts.talk();
    const std::uint64_t wanted = talk.modifiers & kShortcutMask;

    if (talk.keyCode) {
        if (event.keyCode != *talk.keyCode)
            return false;
        switch (event.type) {
        case KeyEvent::Type::keyUp:
            // The modifiers are not compared on the way up, since they may be let go before the
            // key.
            if (!m_downAt)
                return false;
            release();
            return true;
        case KeyEvent::Type::keyDown:
            if (eventModifiers(event.flags, *talk.keyCode) != wanted)
                return false;
            if (!event.isRepeat && !m_downAt)
                press(kKeyStartDelay);
            return true; // repeats of the talk key are swallowed too
        case KeyEvent::Type::flagsChanged:
            return false;
        }
        return false;
    }

    if (event.type == KeyEvent::Type::keyDown) {
        otherInputDuringHold(OtherInput::key);
        return false;
    }
    if (event.type != KeyEvent::Type::flagsChanged)
        return false;

    const auto side = talk.side ? sideKey(*talk.side) : std::nullopt;
    if (side) {
        if (event.keyCode == *talk.side) {
            if (isSideKeyDown(event.keyCode, event.flags)) {
                const bool otherModifierHeld = (held & ~side->flag) != 0;
                const bool otherSideHeld = (event.flags & side->otherBit) != 0;
                // With another modifier, or its twin on the other side, already down, this is a
                // combination and no press begins.
                if (!otherModifierHeld && !otherSideHeld)
                    press(kModifierStartDelay);
            } else {
                release();
            }
            // fn's own changes are swallowed; one-sided modifiers always reach the system.
            return *talk.side == keycode::kFunction;
        }
        // Only a modifier going down counts as other input; letting one go does not spoil the
        // press.
        if (sideKey(event.keyCode) && isSideKeyDown(event.keyCode, event.flags))
            otherInputDuringHold(OtherInput::key);
        return false;
    }

    // With Control and Option as the shortcut, adding Shift keeps the press but counts as other
    // input, while letting go of Option leaves only Control and releases it.
    if (m_downAt) {
        if ((held & talk.modifiers) != wanted)
            release();
        else if (held != wanted)
            otherInputDuringHold(OtherInput::key);
    } else if (held == wanted) {
        press(kModifierStartDelay);
    }
    return event.keyCode == keycode::kFunction && talk.usesFunction();
}

void FnKey::press(double delay)
{
    if (m_downAt)
        return;
    m_downAt = currentClock().uptime();
    m_combo = false;
    m_startedByThisPress = false;
    if (onPress)
        onPress(true, 0);
    // Remembered at the press, because release must tell a press that ends a recording from one
    // that began it.
    m_wasRecording = isRecording();
    if (m_wasRecording || practiceOnly())
        return;
    m_startWork = Timer::once(mainExecutor(), Seconds(delay), [this] { fireStart(); });
}

void FnKey::fireStart()
{
    if (!m_downAt || m_combo)
        return;
    // Set before the callback: from here on, other input may discard the recording instead of
    // cancelling a pending start.
    m_startedByThisPress = true;
    onStart();
}

// For a modifier shortcut, letting go after 0.1 s comes before the delayed start, so onStart is
// called here. After 0.3 s the recording has begun and goes on hands-free; after 0.8 s it is
// stopped.
void FnKey::release()
{
    if (!m_downAt)
        return;
    const double pressedAt = *m_downAt;
    // Cleared before the callbacks run, so held() is already false inside them.
    m_downAt.reset();
    m_startWork.cancel();
    const double now = currentClock().uptime();
    if (m_combo)
        return;
    if (onPress)
        onPress(false, now - pressedAt);
    const bool practice = practiceOnly();
    if (m_wasRecording) {
        onStop();
    } else if (!m_startedByThisPress) {
        if (!practice)
            onStart(); // a tap shorter than the start delay: hands-free
    } else if (now - pressedAt >= kHoldToStop) {
        onStop();
    }
}

} // namespace quillon::input
