#include "platform/sim/SimInputEvents.h"

#include "core/Clock.h"
#include "platform/WindowList.h"

#include <QCoreApplication>
#include <QRectF>

#include <algorithm>
#include <array>

namespace quillon::platform::sim {

namespace {

struct LayoutKey
{
    std::uint16_t keyCode;
    char16_t plain;
    char16_t shifted;
};

// The US English layout by key code.
constexpr std::array<LayoutKey, 48> kUsLayout{{
    {0, u'a', u'A'},   {1, u's', u'S'},  {2, u'd', u'D'},   {3, u'f', u'F'},  {4, u'h', u'H'},
    {5, u'g', u'G'},   {6, u'z', u'Z'},  {7, u'x', u'X'},   {8, u'c', u'C'},  {9, u'v', u'V'},
    {11, u'b', u'B'},  {12, u'q', u'Q'}, {13, u'w', u'W'},  {14, u'e', u'E'}, {15, u'r', u'R'},
    {16, u'y', u'Y'},  {17, u't', u'T'}, {18, u'1', u'!'},  {19, u'2', u'@'}, {20, u'3', u'#'},
    {21, u'4', u'$'},  {22, u'6', u'^'}, {23, u'5', u'%'},  {24, u'=', u'+'}, {25, u'9', u'('},
    {26, u'7', u'&'},  {27, u'-', u'_'}, {28, u'8', u'*'},  {29, u'0', u')'}, {30, u']', u'}'},
    {31, u'o', u'O'},  {32, u'u', u'U'}, {33, u'[', u'{'},  {34, u'i', u'I'}, {35, u'p', u'P'},
    {37, u'l', u'L'},  {38, u'j', u'J'}, {39, u'\'', u'"'}, {40, u'k', u'K'}, {41, u';', u':'},
    {42, u'\\', u'|'}, {43, u',', u'<'}, {44, u'/', u'?'},  {45, u'n', u'N'}, {46, u'm', u'M'},
    {47, u'.', u'>'},  {49, u' ', u' '}, {50, u'`', u'~'},
}};

// Modifier flags a claim compares; the function flag some keys carry by themselves is left out.
constexpr std::uint64_t kClaimMask =
    modifier::kShift | modifier::kControl | modifier::kOption | modifier::kCommand;

std::uint64_t typeBit(KeyEvent::Type type)
{
    return std::uint64_t{1} << static_cast<int>(type);
}

qint64 ownPid()
{
    return QCoreApplication::applicationPid();
}

// Whether the front window of the scripted list under the point is this process's.
bool ownWindowAt(QPointF point)
{
    for (const QVariant& entry : windowList().windows()) {
        const QVariantMap window = entry.toMap();
        const QVariantMap bounds = window.value(QStringLiteral("bounds")).toMap();
        const QRectF frame(bounds.value(QStringLiteral("X")).toDouble(),
                           bounds.value(QStringLiteral("Y")).toDouble(),
                           bounds.value(QStringLiteral("Width")).toDouble(),
                           bounds.value(QStringLiteral("Height")).toDouble());
        if (frame.contains(point))
            return window.value(QStringLiteral("pid")).toLongLong() == ownPid();
    }
    return false;
}

} // namespace

bool SimInputEvents::claimed(const Tap& tap, const KeyEvent& event) const
{
    if (event.type == KeyEvent::Type::keyUp) {
        const auto held = m_heldBy.find(event.keyCode);
        return held != m_heldBy.end() && held->second == tap.info.tapID;
    }
    if (tap.foreign)
        return true;
    return std::any_of(tap.keyClaims.begin(), tap.keyClaims.end(), [&](const KeyClaim& claim) {
        if (claim.keyCode != event.keyCode)
            return false;
        if (!claim.modifiers || event.type == KeyEvent::Type::flagsChanged)
            return true;
        return (event.flags & kClaimMask) == (*claim.modifiers & kClaimMask);
    });
}

TapVerdict SimInputEvents::postKey(KeyEvent event)
{
    std::vector<Tap> taps;
    std::vector<KeyObserver> monitors;
    {
        std::lock_guard guard(m_lock);
        m_physicalFlags = event.flags;
        taps = m_taps;
        for (const auto& [token, monitor] : m_keyMonitors)
            monitors.push_back(monitor);
    }
    for (const auto& monitor : monitors)
        monitor(event);

    std::optional<int> swallowedBy;
    for (const Tap& tap : taps) {
        if (!tap.keyHandler || !tap.info.enabled ||
            !(tap.info.eventsOfInterest & typeBit(event.type)))
            continue;
        const TapVerdict verdict = tap.keyHandler(event);
        if (tap.info.option != TapInfo::Option::activeFilter || verdict != TapVerdict::swallow)
            continue;
        std::lock_guard guard(m_lock);
        if (claimed(tap, event)) {
            swallowedBy = tap.info.tapID;
            break;
        }
    }

    std::lock_guard guard(m_lock);
    if (event.type == KeyEvent::Type::keyDown && swallowedBy)
        m_heldBy[event.keyCode] = *swallowedBy;
    if (event.type == KeyEvent::Type::keyUp)
        m_heldBy.erase(event.keyCode);
    if (swallowedBy)
        return TapVerdict::swallow;

    if (event.type == KeyEvent::Type::keyDown) {
        for (const auto& [token, hotKey] : m_hotKeys) {
            if (hotKey.keyCode == event.keyCode &&
                (event.flags & kClaimMask) == (hotKey.modifiers & kClaimMask)) {
                mainExecutor().post(hotKey.action);
                return TapVerdict::swallow;
            }
        }
    }
    m_deliveredKeys.push_back(event);
    return TapVerdict::pass;
}

TapVerdict SimInputEvents::postPointer(PointerEvent event)
{
    if (event.type != PointerEvent::Type::moved && ownWindowAt(event.position))
        event.over = PointerEvent::Over::thisProcess;
    std::vector<Tap> taps;
    std::vector<PointerObserver> monitors;
    {
        std::lock_guard guard(m_lock);
        m_pointer = event.position;
        taps = m_taps;
        for (const auto& [token, monitor] : m_pointerMonitors)
            monitors.push_back(monitor);
    }
    for (const auto& monitor : monitors)
        monitor(event);

    const bool otherButton = event.button >= mousebutton::kMiddle &&
                             event.type != PointerEvent::Type::moved &&
                             event.type != PointerEvent::Type::scrolled;
    std::optional<int> swallowedBy;
    for (const Tap& tap : taps) {
        if (!otherButton || !tap.pointerHandler || !tap.info.enabled)
            continue;
        const TapVerdict verdict = tap.pointerHandler(event);
        const bool claims = std::find(tap.buttonClaims.begin(), tap.buttonClaims.end(),
                                      event.button) != tap.buttonClaims.end();
        std::lock_guard guard(m_lock);
        const auto held = m_buttonHeldBy.find(event.button);
        const bool holds = held != m_buttonHeldBy.end() && held->second == tap.info.tapID;
        if (verdict == TapVerdict::swallow && (claims || holds)) {
            swallowedBy = tap.info.tapID;
            break;
        }
    }
    std::lock_guard guard(m_lock);
    if (event.type == PointerEvent::Type::buttonDown && swallowedBy)
        m_buttonHeldBy[event.button] = *swallowedBy;
    if (event.type == PointerEvent::Type::buttonUp)
        m_buttonHeldBy.erase(event.button);
    if (swallowedBy)
        return TapVerdict::swallow;
    m_deliveredPointer.push_back(event);
    return TapVerdict::pass;
}

std::vector<KeyEvent> SimInputEvents::deliveredKeys() const
{
    std::lock_guard guard(m_lock);
    return m_deliveredKeys;
}

std::vector<PointerEvent> SimInputEvents::deliveredPointerEvents() const
{
    std::lock_guard guard(m_lock);
    return m_deliveredPointer;
}

int SimInputEvents::insertTap(Tap tap, Placement placement)
{
    std::lock_guard guard(m_lock);
    tap.info.tapID = m_nextToken++;
    const int id = tap.info.tapID;
    if (placement == Placement::front)
        m_taps.insert(m_taps.begin(), std::move(tap));
    else
        m_taps.push_back(std::move(tap));
    return id;
}

int SimInputEvents::addForeignTap(TapInfo info, KeyTapHandler handler, Placement placement)
{
    Tap tap{.info = info, .foreign = true, .keyHandler = std::move(handler)};
    return insertTap(std::move(tap), placement);
}

void SimInputEvents::setTapEnabled(int tap, bool enabled)
{
    std::lock_guard guard(m_lock);
    for (Tap& entry : m_taps) {
        if (entry.info.tapID == tap)
            entry.info.enabled = enabled;
    }
}

void SimInputEvents::setRefusesTaps(bool refuses)
{
    std::lock_guard guard(m_lock);
    m_refusesTaps = refuses;
}

void SimInputEvents::setAvailability(Availability availability)
{
    std::lock_guard guard(m_lock);
    m_availability = availability;
}

void SimInputEvents::setHotKeyTaken(std::uint16_t keyCode, std::uint64_t modifiers, bool taken)
{
    std::lock_guard guard(m_lock);
    const std::pair key{keyCode, modifiers & kClaimMask};
    if (taken)
        m_takenHotKeys.insert(key);
    else
        m_takenHotKeys.erase(key);
}

void SimInputEvents::setSystemHotKeys(std::vector<SystemHotKey> keys)
{
    std::lock_guard guard(m_lock);
    m_systemHotKeys = std::move(keys);
}

void SimInputEvents::setSecureInput(bool on)
{
    std::lock_guard guard(m_lock);
    m_secureInput = on;
}

void SimInputEvents::setPhysicalModifierFlags(std::uint64_t flags)
{
    std::lock_guard guard(m_lock);
    m_physicalFlags = flags;
}

std::vector<KeyClaim> SimInputEvents::keyClaims(int tap) const
{
    std::lock_guard guard(m_lock);
    for (const Tap& entry : m_taps) {
        if (entry.info.tapID == tap)
            return entry.keyClaims;
    }
    return {};
}

std::vector<int> SimInputEvents::buttonClaims(int tap) const
{
    std::lock_guard guard(m_lock);
    for (const Tap& entry : m_taps) {
        if (entry.info.tapID == tap)
            return entry.buttonClaims;
    }
    return {};
}

std::size_t SimInputEvents::registeredHotKeyCount() const
{
    std::lock_guard guard(m_lock);
    return m_hotKeys.size();
}

InputEvents::Availability SimInputEvents::availability() const
{
    std::lock_guard guard(m_lock);
    return m_availability;
}

std::optional<int> SimInputEvents::installKeyTap(KeyTapHandler handler)
{
    {
        std::lock_guard guard(m_lock);
        if (m_refusesTaps || m_availability != Availability::available)
            return std::nullopt;
    }
    Tap tap{.info = {.eventsOfInterest = kKeyEventsMask, .tappingProcess = ownPid()},
            .keyHandler = std::move(handler)};
    return insertTap(std::move(tap), Placement::front);
}

void SimInputEvents::setKeyClaims(int tap, std::vector<KeyClaim> claims)
{
    std::lock_guard guard(m_lock);
    for (Tap& entry : m_taps) {
        if (entry.info.tapID == tap)
            entry.keyClaims = claims;
    }
}

std::optional<int> SimInputEvents::installButtonTap(PointerTapHandler handler)
{
    {
        std::lock_guard guard(m_lock);
        if (m_refusesTaps || m_availability != Availability::available)
            return std::nullopt;
    }
    Tap tap{.info = {.eventsOfInterest = kOtherMouseEventsMask, .tappingProcess = ownPid()},
            .pointerHandler = std::move(handler)};
    return insertTap(std::move(tap), Placement::front);
}

void SimInputEvents::setButtonClaims(int tap, std::vector<int> buttons)
{
    std::lock_guard guard(m_lock);
    for (Tap& entry : m_taps) {
        if (entry.info.tapID == tap)
            entry.buttonClaims = buttons;
    }
}

void SimInputEvents::removeTap(int tap)
{
    std::lock_guard guard(m_lock);
    std::erase_if(m_taps, [tap](const Tap& entry) { return entry.info.tapID == tap; });
    std::erase_if(m_heldBy, [tap](const auto& held) { return held.second == tap; });
    std::erase_if(m_buttonHeldBy, [tap](const auto& held) { return held.second == tap; });
}

int SimInputEvents::addKeyMonitor(KeyObserver observer)
{
    std::lock_guard guard(m_lock);
    const int token = m_nextToken++;
    m_keyMonitors.emplace(token, std::move(observer));
    return token;
}

int SimInputEvents::addPointerMonitor(PointerObserver observer)
{
    std::lock_guard guard(m_lock);
    const int token = m_nextToken++;
    m_pointerMonitors.emplace(token, std::move(observer));
    return token;
}

void SimInputEvents::removeMonitor(int token)
{
    std::lock_guard guard(m_lock);
    m_keyMonitors.erase(token);
    m_pointerMonitors.erase(token);
}

std::uint64_t SimInputEvents::physicalModifierFlags() const
{
    std::lock_guard guard(m_lock);
    return m_physicalFlags;
}

QPointF SimInputEvents::pointerLocation() const
{
    std::lock_guard guard(m_lock);
    return m_pointer;
}

bool SimInputEvents::secureInputEnabled() const
{
    std::lock_guard guard(m_lock);
    return m_secureInput;
}

std::optional<QString> SimInputEvents::characterOfKey(std::uint16_t keyCode,
                                                      std::uint64_t modifiers) const
{
    for (const LayoutKey& key : kUsLayout) {
        if (key.keyCode == keyCode)
            return QString(QChar((modifiers & modifier::kShift) ? key.shifted : key.plain));
    }
    return std::nullopt;
}

std::optional<int> SimInputEvents::registerHotKey(std::uint16_t keyCode, std::uint64_t modifiers,
                                                  Work action)
{
    std::lock_guard guard(m_lock);
    if (m_availability != Availability::available ||
        m_takenHotKeys.contains({keyCode, modifiers & kClaimMask}))
        return std::nullopt;
    const int token = m_nextToken++;
    m_hotKeys.emplace(token, HotKey{keyCode, modifiers, std::move(action)});
    return token;
}

void SimInputEvents::unregisterHotKey(int token)
{
    std::lock_guard guard(m_lock);
    m_hotKeys.erase(token);
}

std::vector<TapInfo> SimInputEvents::tapList() const
{
    std::lock_guard guard(m_lock);
    std::vector<TapInfo> list;
    for (const Tap& tap : m_taps)
        list.push_back(tap.info);
    return list;
}

std::vector<SystemHotKey> SimInputEvents::systemHotKeys() const
{
    std::lock_guard guard(m_lock);
    return m_systemHotKeys;
}

std::vector<SimInputEvents::Keystroke> SimInputEvents::postedKeystrokes() const
{
    std::lock_guard lock(m_lock);
    return m_keystrokes;
}

void SimInputEvents::setOnKeystroke(std::function<void(const Keystroke&)> onKeystroke)
{
    std::lock_guard lock(m_lock);
    m_onKeystroke = std::move(onKeystroke);
}

void SimInputEvents::setRefusesKeystrokes(bool refuses)
{
    std::lock_guard lock(m_lock);
    m_refusesKeystrokes = refuses;
}

bool SimInputEvents::postPointerEvent(PointerEvent::Type type, QPointF at)
{
    if (type != PointerEvent::Type::moved && type != PointerEvent::Type::buttonDown &&
        type != PointerEvent::Type::buttonUp)
        return false;
    postPointer({.type = type, .position = at, .time = currentClock().hostTime()});
    return true;
}

bool SimInputEvents::warpPointer(QPointF to)
{
    std::lock_guard guard(m_lock);
    m_pointer = to;
    return true;
}

PostedKeystroke SimInputEvents::postKeystroke(std::uint16_t keyCode, std::uint64_t flags)
{
    std::function<void(const Keystroke&)> onKeystroke;
    {
        std::lock_guard lock(m_lock);
        if (m_refusesKeystrokes)
            return {};
        m_keystrokes.push_back({keyCode, flags});
        onKeystroke = m_onKeystroke;
    }
    if (onKeystroke)
        onKeystroke({keyCode, flags});
    // The monitors see the keystroke come back later, as from a desktop's event stream.
    const KeyEvent down{.type = KeyEvent::Type::keyDown,
                        .keyCode = keyCode,
                        .flags = flags,
                        .time = currentClock().hostTime(),
                        .origin = KeyEvent::Origin::thisProcess};
    KeyEvent up = down;
    up.type = KeyEvent::Type::keyUp;
    mainExecutor().post([this, alive = std::weak_ptr<int>(m_alive), down, up] {
        if (alive.expired())
            return;
        std::vector<KeyObserver> monitors;
        {
            std::lock_guard lock(m_lock);
            for (const auto& [token, monitor] : m_keyMonitors)
                monitors.push_back(monitor);
        }
        for (const KeyEvent& event : {down, up}) {
            for (const auto& monitor : monitors)
                monitor(event);
        }
    });
    return {true, true};
}

std::uint64_t SimInputEvents::pasteModifier() const
{
    return modifier::kCommand;
}

HoldChords SimInputEvents::holdChords() const
{
    std::lock_guard lock(m_lock);
    return m_holdChords;
}

void SimInputEvents::setHoldChords(HoldChords chords)
{
    std::lock_guard lock(m_lock);
    m_holdChords = chords;
}

} // namespace quillon::platform::sim
