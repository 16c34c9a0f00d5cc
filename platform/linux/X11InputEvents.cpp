#include "platform/linux/X11InputEvents.h"

#include "core/Clock.h"
#include "platform/linux/X11KeyCodes.h"

#include <QAbstractEventDispatcher>
#include <QGuiApplication>
#include <QSocketNotifier>

#include "platform/linux/X11Errors.h"
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XInput2.h>
#include <X11/extensions/XTest.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <array>

namespace quillon::platform {

namespace {

// Where the pointer is on the screen, and the child of `window` it is over (None when none).
struct PointerQuery
{
    QPointF position;
    Window child = None;
};

std::optional<PointerQuery> queryPointer(Display* display, Window window)
{
    Window root = 0;
    Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned state = 0;
    if (!XQueryPointer(display, window, &root, &child, &rootX, &rootY, &windowX, &windowY, &state))
        return std::nullopt;
    return PointerQuery{QPointF(rootX, rootY), child};
}

// Caps Lock and Num Lock change the state a grab compares; each grab is made with both off and
// on so the key is held back whatever the lights show.
constexpr std::array<unsigned, 4> kLockVariants{0, LockMask, Mod2Mask, LockMask | Mod2Mask};

// Buttons share the duplicate check with keys, numbered above every key code.
constexpr unsigned kButtonCodeOffset = 0x1000;

// A posted key event that has not come back by then never will: the server drops, for one, the
// release of a key that is not down.
constexpr double kOwnKeyLifetimeSeconds = 2.0;

// Windows nested deeper than this under the pointer are not looked into.
constexpr int kWindowDepthLimit = 32;

// How the server names the XTest slave it gives every master keyboard.
constexpr QLatin1StringView kXTestKeyboardSuffix{" XTEST keyboard"};

bool sessionIsWayland()
{
    return qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland") ||
           qEnvironmentVariableIsSet("WAYLAND_DISPLAY");
}

std::optional<QString> textOfKeysym(KeySym keysym)
{
    if ((keysym >= 0x20 && keysym <= 0x7e) || (keysym >= 0xa0 && keysym <= 0xff))
        return QString(QChar(char16_t(keysym)));
    if ((keysym & 0xff000000) == 0x01000000) {
        const char32_t code = char32_t(keysym & 0x00ffffff);
        return QString::fromUcs4(&code, 1);
    }
    return std::nullopt;
}

} // namespace

X11InputEvents::X11InputEvents()
{
    if (qEnvironmentVariableIsEmpty("DISPLAY"))
        return;
    m_display = x11::openDisplay();
    if (!m_display)
        return;
    int event = 0;
    int error = 0;
    int major = 2;
    int minor = 2;
    if (!XQueryExtension(m_display, "XInputExtension", &m_xinputOpcode, &event, &error) ||
        XIQueryVersion(m_display, &major, &minor) != Success) {
        XCloseDisplay(m_display);
        m_display = nullptr;
        return;
    }
    int xtestEvent = 0, xtestError = 0, xtestMajor = 0, xtestMinor = 0;
    m_hasXTest = XTestQueryExtension(m_display, &xtestEvent, &xtestError, &xtestMajor, &xtestMinor);
    m_ownKeystrokes.setXTestDevice(pinXTestKeyboard());
    // The toolkit makes this process's windows, menus and tray icon on a connection of its own.
    if (auto* gui = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        if (auto* x11 = gui->nativeInterface<QNativeInterface::QX11Application>();
            x11 && x11->connection()) {
            const xcb_setup_t* setup = xcb_get_setup(x11->connection());
            m_toolkitIds = {setup->resource_id_base, setup->resource_id_mask};
        }
    }
    m_availability = sessionIsWayland() ? Availability::needsX11Session : Availability::available;

    std::array<unsigned char, XIMaskLen(XI_LASTEVENT)> bits{};
    for (const int type :
         {XI_RawKeyPress, XI_RawKeyRelease, XI_RawButtonPress, XI_RawButtonRelease, XI_RawMotion})
        XISetMask(bits.data(), type);
    XIEventMask mask{XIAllMasterDevices, int(bits.size()), bits.data()};
    XISelectEvents(m_display, DefaultRootWindow(m_display), &mask, 1);
    // While a grab of ours holds a key, its events come as core events, and a held key's
    // autorepeat would come as a release and a press: one hold would be many presses. Detectable
    // autorepeat makes the server send the repeats as presses alone, which the held-key set
    // marks as repeats.
    Bool detectable = False;
    XkbSetDetectableAutoRepeat(m_display, True, &detectable);

    if (const KeySym fn = XStringToKeysym("XF86Fn"); fn != NoSymbol)
        m_fnKeyCode = XKeysymToKeycode(m_display, fn);

    // Keys already held when we connect count for the modifier state.
    std::array<char, 32> keymap{};
    XQueryKeymap(m_display, keymap.data());
    for (unsigned code = 0; code < 256; ++code) {
        if (keymap[code / 8] & (1 << (code % 8))) {
            if (const auto key = canonical(code))
                m_heldKeys.insert(*key);
        }
    }
    XFlush(m_display);

    if (QCoreApplication::instance()) {
        m_notifier =
            std::make_unique<QSocketNotifier>(ConnectionNumber(m_display), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(),
                         [this] { readEvents(); });
        // A reply read on this connection (a key's symbol, a grab's sync) pulls the events that
        // came before it into Xlib's queue, and the socket then stays quiet: queued events are
        // handled before the thread goes to sleep.
        if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
            QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_notifier.get(),
                             [this] {
                                 if (XEventsQueued(m_display, QueuedAlready) > 0)
                                     readEvents();
                             });
    }
}

X11InputEvents::~X11InputEvents()
{
    m_notifier.reset();
    if (m_display)
        XCloseDisplay(m_display);
}

std::optional<std::uint16_t> X11InputEvents::canonical(unsigned xKeyCode) const
{
    if (m_fnKeyCode != 0 && xKeyCode == m_fnKeyCode)
        return keycode::kFunction;
    return x11::canonicalKeyCode(xKeyCode);
}

std::uint64_t X11InputEvents::currentFlags() const
{
    std::uint64_t flags = 0;
    for (const auto* held : {&m_heldKeys, &m_ownHeldKeys}) {
        for (const std::uint16_t key : *held)
            flags |= x11::modifierBits(key);
    }
    return flags;
}

void X11InputEvents::readEvents()
{
    if (!m_display)
        return;
    while (XPending(m_display) > 0) {
        XEvent event;
        XNextEvent(m_display, &event);
        switch (event.type) {
        case KeyPress:
            runHotKeys(event.xkey.keycode, event.xkey.state);
            [[fallthrough]];
        case KeyRelease:
            // While a grab of ours is active the server sends the grabbed device's events to
            // us as core events, and not always as raw ones too.
            handleRawKey(event.xkey.keycode, event.type == KeyPress, event.xkey.time, std::nullopt);
            continue;
        case ButtonPress:
        case ButtonRelease:
            handleRawButton(event.xbutton.button, event.type == ButtonPress, event.xbutton.time);
            continue;
        }
        if (event.type != GenericEvent || event.xcookie.extension != m_xinputOpcode ||
            !XGetEventData(m_display, &event.xcookie))
            continue;
        const auto* raw = static_cast<const XIRawEvent*>(event.xcookie.data);
        switch (event.xcookie.evtype) {
        case XI_RawKeyPress:
        case XI_RawKeyRelease:
            handleRawKey(unsigned(raw->detail), event.xcookie.evtype == XI_RawKeyPress, raw->time,
                         raw->sourceid);
            break;
        case XI_RawButtonPress:
        case XI_RawButtonRelease:
            handleRawButton(unsigned(raw->detail), event.xcookie.evtype == XI_RawButtonPress,
                            raw->time);
            break;
        case XI_RawMotion:
            m_motionPending = true;
            break;
        }
        XFreeEventData(m_display, &event.xcookie);
    }
    // One position query for a burst of motion.
    if (m_motionPending)
        reportMotion();
}

void X11InputEvents::runHotKeys(unsigned xKeyCode, unsigned state)
{
    const unsigned modifiers = state & ~(LockMask | Mod2Mask);
    for (const auto& [token, hotKey] : m_hotKeys) {
        if (hotKey.xKeyCode == xKeyCode && hotKey.mask == modifiers)
            mainExecutor().post(hotKey.action);
    }
}

bool X11InputEvents::seenBefore(unsigned code, bool press, unsigned long serverTime)
{
    // The raw and the core event of one press carry the same server time.
    const SeenEvent seen{code, press, serverTime};
    if (m_lastSeen == seen)
        return true;
    m_lastSeen = seen;
    return false;
}

// The program's own keystrokes come back from the server like everyone's. The XTest device
// alone cannot tell them apart: every XTest client of the master keyboard (xdotool, a test's
// typist, an accessibility tool) types through the one "XTEST keyboard" slave we post through
// too. So each event we post is remembered until it comes back, and an event is ours when it
// matches the oldest remembered one of its key and direction and comes from that slave (a
// hardware key pressed at the same moment is never taken for ours). A master device of our own
// would tell ours apart by device alone, but a master has its own focus and key state: the
// paste would not go to the window the user types into, and a crash would leave the extra
// master on the desktop.
void X11InputEvents::OwnKeystrokes::posted(unsigned xKeyCode, bool press, double at)
{
    m_waiting.push_back({xKeyCode, press, at});
}

bool X11InputEvents::OwnKeystrokes::takeBack(unsigned xKeyCode, bool press,
                                             std::optional<int> sourceDevice, double at)
{
    while (!m_waiting.empty() && at - m_waiting.front().at > kOwnKeyLifetimeSeconds)
        m_waiting.pop_front();
    if (sourceDevice && m_xtestDevice && *sourceDevice != *m_xtestDevice)
        return false;
    const auto found = std::find_if(m_waiting.begin(), m_waiting.end(), [&](const Posted& each) {
        return each.xKeyCode == xKeyCode && each.press == press;
    });
    if (found == m_waiting.end())
        return false;
    m_waiting.erase(found);
    return true;
}

std::optional<int> X11InputEvents::pinXTestKeyboard()
{
    int count = 0;
    XIDeviceInfo* devices = XIQueryDevice(m_display, XIAllDevices, &count);
    if (!devices)
        return std::nullopt;
    // XTest types through the master of the connection's client pointer, which the server picks
    // at the first need when none is set: the first master pointer then, which this pins, so a
    // master added later (another seat, a test's second keyboard) never becomes ours.
    int clientPointer = 0;
    if (!XIGetClientPointer(m_display, None, &clientPointer)) {
        for (int i = 0; i < count && clientPointer == 0; ++i) {
            if (devices[i].use == XIMasterPointer)
                clientPointer = devices[i].deviceid;
        }
        if (clientPointer != 0)
            XISetClientPointer(m_display, None, clientPointer);
    }
    std::optional<int> masterKeyboard;
    for (int i = 0; i < count; ++i) {
        if (devices[i].deviceid == clientPointer)
            masterKeyboard = devices[i].attachment;
    }
    std::optional<int> found;
    for (int i = 0; i < count && masterKeyboard; ++i) {
        const XIDeviceInfo& device = devices[i];
        if (device.use == XISlaveKeyboard && device.attachment == *masterKeyboard &&
            QLatin1StringView(device.name).endsWith(kXTestKeyboardSuffix))
            found = device.deviceid;
    }
    XIFreeDeviceInfo(devices);
    return found;
}

void X11InputEvents::handleRawKey(unsigned xKeyCode, bool press, unsigned long serverTime,
                                  std::optional<int> sourceDevice)
{
    const auto key = canonical(xKeyCode);
    if (!key || seenBefore(xKeyCode, press, serverTime))
        return;
    const double now = currentClock().hostTime();
    const KeyEvent::Origin origin = m_ownKeystrokes.takeBack(xKeyCode, press, sourceDevice, now)
                                        ? KeyEvent::Origin::thisProcess
                                        : KeyEvent::Origin::outside;
    KeyEvent event{.keyCode = *key, .time = now, .origin = origin};
    // The user's keys and ours are held apart, as the server holds its devices apart: the paste
    // chord's Control going up ends ours, not the one the user still holds.
    const bool ours = origin == KeyEvent::Origin::thisProcess;
    std::set<std::uint16_t>* held = ours ? &m_ownHeldKeys : &m_heldKeys;
    if (ours && !press && !m_ownHeldKeys.contains(*key) && m_heldKeys.contains(*key)) {
        // Another XTest client held the key on the device we type through: our press never went
        // down, and our release ended that client's hold.
        held = &m_heldKeys;
        event.origin = KeyEvent::Origin::outside;
    }
    const bool wasHeld = held->contains(*key);
    if (!press && !wasHeld)
        return;
    if (press)
        held->insert(*key);
    else
        held->erase(*key);
    event.flags = currentFlags();
    if (x11::isModifierKey(*key)) {
        if (press == wasHeld)
            return;
        event.type = KeyEvent::Type::flagsChanged;
    } else {
        event.type = press ? KeyEvent::Type::keyDown : KeyEvent::Type::keyUp;
        event.isRepeat = press && wasHeld;
    }
    dispatch(event);
}

void X11InputEvents::handleRawButton(unsigned xButton, bool press, unsigned long serverTime)
{
    if (seenBefore(xButton + kButtonCodeOffset, press, serverTime))
        return;
    // A raw button event carries no position, and a warp moves the pointer without any motion
    // event: the pointer is read at each button event (a move to there is reported first).
    const bool read = reportMotion();
    PointerEvent event{.position = m_pointer,
                       .flags = currentFlags(),
                       .time = currentClock().hostTime(),
                       .over = read ? windowUnderPointer() : PointerEvent::Over::otherApplication};
    // The wheel arrives as buttons 4 to 7, one press per notch.
    if (xButton >= 4 && xButton <= 7) {
        if (!press)
            return;
        event.type = PointerEvent::Type::scrolled;
        event.scrollDY = xButton == 4 ? 1 : xButton == 5 ? -1 : 0;
        event.scrollDX = xButton == 6 ? 1 : xButton == 7 ? -1 : 0;
        dispatch(event);
        return;
    }
    const auto button = x11::canonicalButton(xButton);
    if (!button)
        return;
    if (!press && !m_heldButtons.contains(*button))
        return;
    if (press)
        m_heldButtons.insert(*button);
    else
        m_heldButtons.erase(*button);
    event.type = press ? PointerEvent::Type::buttonDown : PointerEvent::Type::buttonUp;
    event.button = *button;
    dispatch(event);
}

bool X11InputEvents::reportMotion()
{
    m_motionPending = false;
    const std::optional<PointerQuery> pointer = queryPointer(m_display, DefaultRootWindow(m_display));
    if (!pointer)
        return false;
    const QPointF position = pointer->position;
    if (position == m_pointer)
        return true;
    m_pointer = position;
    PointerEvent event{
        .position = position, .flags = currentFlags(), .time = currentClock().hostTime()};
    if (m_heldButtons.empty()) {
        event.type = PointerEvent::Type::moved;
    } else {
        event.type = PointerEvent::Type::dragged;
        event.button = *m_heldButtons.begin();
    }
    dispatch(event);
    return true;
}

PointerEvent::Over X11InputEvents::windowUnderPointer() const
{
    Window window = DefaultRootWindow(m_display);
    for (int depth = 0; depth < kWindowDepthLimit; ++depth) {
        const std::optional<PointerQuery> pointer = queryPointer(m_display, window);
        if (!pointer || pointer->child == None)
            break;
        if (m_toolkitIds.contains(pointer->child))
            return PointerEvent::Over::thisProcess;
        window = pointer->child;
    }
    return PointerEvent::Over::otherApplication;
}

void X11InputEvents::dispatch(const KeyEvent& event)
{
    // Copies: a handler may install or remove taps.
    const auto taps = m_keyTaps;
    const auto monitors = m_keyMonitors;
    // The grabs already decided what was held back; the verdicts cannot change it here.
    for (auto it = taps.rbegin(); it != taps.rend(); ++it)
        it->second.handler(event);
    for (const auto& [token, monitor] : monitors)
        monitor(event);
}

void X11InputEvents::dispatch(const PointerEvent& event)
{
    const auto taps = m_buttonTaps;
    const auto monitors = m_pointerMonitors;
    const bool otherButton =
        (event.type == PointerEvent::Type::buttonDown ||
         event.type == PointerEvent::Type::buttonUp || event.type == PointerEvent::Type::dragged) &&
        event.button >= mousebutton::kMiddle;
    if (otherButton) {
        for (auto it = taps.rbegin(); it != taps.rend(); ++it)
            it->second.handler(event);
    }
    for (const auto& [token, monitor] : monitors)
        monitor(event);
}

InputEvents::Availability X11InputEvents::availability() const
{
    return m_availability;
}

std::optional<int> X11InputEvents::installKeyTap(KeyTapHandler handler)
{
    if (!connected())
        return std::nullopt;
    const int token = m_nextToken++;
    m_keyTaps.emplace(token, KeyTap{std::move(handler), {}});
    return token;
}

void X11InputEvents::setKeyClaims(int tap, std::vector<KeyClaim> claims)
{
    const auto found = m_keyTaps.find(tap);
    if (found == m_keyTaps.end())
        return;
    found->second.claims = std::move(claims);
    updateKeyGrabs();
}

std::optional<int> X11InputEvents::installButtonTap(PointerTapHandler handler)
{
    if (!connected())
        return std::nullopt;
    const int token = m_nextToken++;
    m_buttonTaps.emplace(token, ButtonTap{std::move(handler), {}});
    return token;
}

void X11InputEvents::setButtonClaims(int tap, std::vector<int> buttons)
{
    const auto found = m_buttonTaps.find(tap);
    if (found == m_buttonTaps.end())
        return;
    found->second.buttons = std::move(buttons);
    updateButtonGrabs();
}

void X11InputEvents::removeTap(int tap)
{
    if (m_keyTaps.erase(tap))
        updateKeyGrabs();
    if (m_buttonTaps.erase(tap))
        updateButtonGrabs();
}

void X11InputEvents::updateKeyGrabs()
{
    std::set<Grab> wanted;
    for (const auto& [token, tap] : m_keyTaps) {
        for (const KeyClaim& claim : tap.claims) {
            if (claim.modifiers && (*claim.modifiers & modifier::kFunction) &&
                claim.keyCode != keycode::kFunction)
                continue; // no X key state carries fn: such a key never arrives
            const std::optional<unsigned> code = claim.keyCode == keycode::kFunction
                                                     ? std::optional<unsigned>(m_fnKeyCode)
                                                     : x11::xKeyCode(claim.keyCode);
            if (!code || *code == 0)
                continue;
            wanted.insert({*code, claim.modifiers ? x11::xModifierMask(*claim.modifiers)
                                                  : unsigned(AnyModifier)});
        }
    }
    for (const Grab& grab : m_keyGrabs) {
        if (!wanted.contains(grab))
            ungrabKey(grab.first, grab.second);
    }
    std::set<Grab> held;
    for (const Grab& grab : wanted) {
        if (m_keyGrabs.contains(grab) || grabKey(grab.first, grab.second))
            held.insert(grab);
    }
    m_keyGrabs = std::move(held);
    XFlush(m_display);
}

void X11InputEvents::updateButtonGrabs()
{
    std::set<unsigned> wanted;
    for (const auto& [token, tap] : m_buttonTaps) {
        for (const int button : tap.buttons) {
            if (const unsigned x = x11::xButton(button); x != 0)
                wanted.insert(x);
        }
    }
    for (const unsigned button : m_buttonGrabs) {
        if (!wanted.contains(button))
            ungrabButton(button);
    }
    std::set<unsigned> held;
    for (const unsigned button : wanted) {
        if (m_buttonGrabs.contains(button) || grabButton(button))
            held.insert(button);
    }
    m_buttonGrabs = std::move(held);
    XFlush(m_display);
}

// X reports a refused grab asynchronously: the trap collects it at the sync.
bool X11InputEvents::grabKey(unsigned xKeyCode, unsigned mask)
{
    x11::ErrorTrap trap(m_display);
    const Window root = DefaultRootWindow(m_display);
    if (mask == unsigned(AnyModifier)) {
        XGrabKey(m_display, int(xKeyCode), AnyModifier, root, False, GrabModeAsync, GrabModeAsync);
    } else {
        for (const unsigned lock : kLockVariants)
            XGrabKey(m_display, int(xKeyCode), mask | lock, root, False, GrabModeAsync,
                     GrabModeAsync);
    }
    if (trap.sync() == 0)
        return true;
    ungrabKey(xKeyCode, mask);
    return false;
}

void X11InputEvents::ungrabKey(unsigned xKeyCode, unsigned mask)
{
    const Window root = DefaultRootWindow(m_display);
    if (mask == unsigned(AnyModifier)) {
        XUngrabKey(m_display, int(xKeyCode), AnyModifier, root);
    } else {
        for (const unsigned lock : kLockVariants)
            XUngrabKey(m_display, int(xKeyCode), mask | lock, root);
    }
    XSync(m_display, False);
}

bool X11InputEvents::grabButton(unsigned xButton)
{
    x11::ErrorTrap trap(m_display);
    XGrabButton(m_display, xButton, AnyModifier, DefaultRootWindow(m_display), False,
                ButtonPressMask | ButtonReleaseMask, GrabModeAsync, GrabModeAsync, None, None);
    if (trap.sync() == 0)
        return true;
    ungrabButton(xButton);
    return false;
}

void X11InputEvents::ungrabButton(unsigned xButton)
{
    XUngrabButton(m_display, xButton, AnyModifier, DefaultRootWindow(m_display));
    XSync(m_display, False);
}

int X11InputEvents::addKeyMonitor(KeyObserver observer)
{
    const int token = m_nextToken++;
    m_keyMonitors.emplace(token, std::move(observer));
    return token;
}

int X11InputEvents::addPointerMonitor(PointerObserver observer)
{
    const int token = m_nextToken++;
    m_pointerMonitors.emplace(token, std::move(observer));
    return token;
}

void X11InputEvents::removeMonitor(int token)
{
    m_keyMonitors.erase(token);
    m_pointerMonitors.erase(token);
}

std::uint64_t X11InputEvents::physicalModifierFlags() const
{
    return currentFlags();
}

QPointF X11InputEvents::pointerLocation() const
{
    return m_pointer;
}

bool X11InputEvents::secureInputEnabled() const
{
    // X11 has no such state; a client that grabs the whole keyboard keeps raw events flowing.
    return false;
}

std::optional<QString> X11InputEvents::characterOfKey(std::uint16_t keyCode,
                                                      std::uint64_t modifiers) const
{
    if (!m_display)
        return std::nullopt;
    const auto code = x11::xKeyCode(keyCode);
    if (!code)
        return std::nullopt;
    const int level = (modifiers & modifier::kShift) ? 1 : 0;
    const KeySym keysym = XkbKeycodeToKeysym(m_display, KeyCode(*code), 0, level);
    auto text = textOfKeysym(keysym);
    if (text)
        *text = text->toLower();
    return text;
}

std::optional<int> X11InputEvents::registerHotKey(std::uint16_t keyCode, std::uint64_t modifiers,
                                                  Work action)
{
    if (!connected())
        return std::nullopt;
    const auto code = x11::xKeyCode(keyCode);
    if (!code)
        return std::nullopt;
    const unsigned mask = x11::xModifierMask(modifiers);
    if (!grabKey(*code, mask))
        return std::nullopt;
    const int token = m_nextToken++;
    m_hotKeys.emplace(token, HotKey{*code, mask, std::move(action)});
    return token;
}

void X11InputEvents::unregisterHotKey(int token)
{
    const auto found = m_hotKeys.find(token);
    if (found == m_hotKeys.end())
        return;
    ungrabKey(found->second.xKeyCode, found->second.mask);
    m_hotKeys.erase(found);
}

std::vector<TapInfo> X11InputEvents::tapList() const
{
    // X11 shows no other client's listeners; the list holds our own taps.
    std::vector<TapInfo> list;
    const qint64 pid = QCoreApplication::applicationPid();
    for (const auto& [token, tap] : m_keyTaps)
        list.push_back({.tapID = token, .eventsOfInterest = kKeyEventsMask, .tappingProcess = pid});
    for (const auto& [token, tap] : m_buttonTaps)
        list.push_back(
            {.tapID = token, .eventsOfInterest = kOtherMouseEventsMask, .tappingProcess = pid});
    return list;
}

std::vector<SystemHotKey> X11InputEvents::systemHotKeys() const
{
    // X11 keeps no registry of the desktop's own shortcuts; a taken one shows as a refused grab.
    return {};
}

// Through XTEST: the modifier keys pressed around the key, on the left-hand keys.
PostedKeystroke X11InputEvents::postKeystroke(std::uint16_t keyCode, std::uint64_t flags)
{
    static constexpr std::array<std::pair<std::uint64_t, std::uint16_t>, 4> kModifierKeys = {{
        {modifier::kControl, keycode::kLeftControl},
        {modifier::kShift, keycode::kLeftShift},
        {modifier::kOption, keycode::kLeftOption},
        {modifier::kCommand, keycode::kLeftCommand},
    }};
    const std::optional<unsigned> key = x11::xKeyCode(keyCode);
    if (!m_display || !m_hasXTest || !key)
        return {};
    std::vector<unsigned> modifiers;
    for (const auto& [flag, modifierKey] : kModifierKeys) {
        if (flags & flag) {
            if (const auto code = x11::xKeyCode(modifierKey))
                modifiers.push_back(*code);
        }
    }
    // A grab of ours on this very chord (a talk key or hot key set to the paste chord) would take
    // the keystroke from the focused window: it is lifted around it. The server delivers XTest's
    // events as it handles each request, so ours pass before the grab is back; a press of the
    // chord by someone else within those few requests reaches the focused window.
    const std::vector<Grab> lifted = grabsCatching(*key, x11::xModifierMask(flags));
    for (const Grab& grab : lifted)
        ungrabKey(grab.first, grab.second);
    for (unsigned modifierCode : modifiers)
        fakeKey(modifierCode, true);
    PostedKeystroke posted;
    posted.down = fakeKey(*key, true);
    posted.up = fakeKey(*key, false);
    for (auto code = modifiers.rbegin(); code != modifiers.rend(); ++code)
        fakeKey(*code, false);
    for (const Grab& grab : lifted)
        grabKey(grab.first, grab.second);
    XFlush(m_display);
    return posted;
}

bool X11InputEvents::postPointerEvent(PointerEvent::Type type, QPointF at)
{
    if (!m_display || !m_hasXTest)
        return false;
    const int x = qRound(at.x());
    const int y = qRound(at.y());
    bool posted = false;
    switch (type) {
    case PointerEvent::Type::moved:
        // Screen -1: the screen the pointer is on, the only one of a Qt desktop's X display.
        posted = XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime);
        break;
    case PointerEvent::Type::buttonDown:
    case PointerEvent::Type::buttonUp:
        // A press lands where the pointer is: it is moved there first, in the same stream.
        posted = XTestFakeMotionEvent(m_display, -1, x, y, CurrentTime) &&
                 XTestFakeButtonEvent(m_display, Button1,
                                      type == PointerEvent::Type::buttonDown ? True : False,
                                      CurrentTime);
        break;
    case PointerEvent::Type::dragged:
    case PointerEvent::Type::scrolled:
        return false;
    }
    XFlush(m_display);
    return posted;
}

bool X11InputEvents::warpPointer(QPointF to)
{
    if (!m_display)
        return false;
    XWarpPointer(m_display, None, DefaultRootWindow(m_display), 0, 0, 0, 0, qRound(to.x()),
                 qRound(to.y()));
    XFlush(m_display);
    return true;
}

std::vector<X11InputEvents::Grab> X11InputEvents::grabsCatching(unsigned xKeyCode,
                                                                unsigned mask) const
{
    std::set<Grab> catching;
    for (const Grab& grab : m_keyGrabs) {
        if (grab.first == xKeyCode && (grab.second == unsigned(AnyModifier) || grab.second == mask))
            catching.insert(grab);
    }
    for (const auto& [token, hotKey] : m_hotKeys) {
        if (hotKey.xKeyCode == xKeyCode && hotKey.mask == mask)
            catching.insert({hotKey.xKeyCode, hotKey.mask});
    }
    return {catching.begin(), catching.end()};
}

bool X11InputEvents::fakeKey(unsigned xKeyCode, bool press)
{
    if (!XTestFakeKeyEvent(m_display, xKeyCode, press ? True : False, CurrentTime))
        return false;
    m_ownKeystrokes.posted(xKeyCode, press, currentClock().hostTime());
    return true;
}

std::uint64_t X11InputEvents::pasteModifier() const
{
    return modifier::kControl;
}

// The talk key is Right Ctrl, and Control is the chord key of every application.
HoldChords X11InputEvents::holdChords() const
{
    return HoldChords::anyInput;
}

} // namespace quillon::platform
