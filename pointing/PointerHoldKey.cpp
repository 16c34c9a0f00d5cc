/*
 * Describes the modifier key that is held to point, and works out which key to use beside a given
 * talk shortcut. One table, indexed by the enum value, holds each key's stored name and flag
 * masks, and the accessors at the end hand those masks out. current() takes the stored key if its
 * name is known and otherwise asks defaultFor(), which looks at the talk shortcut. isUsed() makes
 * a similar comparison for a key already chosen, so the two should be changed together.
 */
#include "pointing/PointerHoldKey.h"

#include "core/Format.h"
#include "input/Shortcut.h"
#include "platform/Defaults.h"
#include "platform/InputEvents.h"
#include "services/L.h"

namespace quillon {

namespace {

const QString kHoldKeySetting = QStringLiteral("pointerHoldKey");

struct KeyFacts
{
    const char16_t* raw;
    std::uint64_t flag;
    std::uint64_t own;
    std::uint64_t otherSide;
    std::uint64_t chord;
};

using namespace modifier;

// Rows follow the order of PointerHoldKey::Value. The first two keys accept either side, so they
// have no other side to watch for; the one-sided keys list their twin there. The last column holds
// the three modifiers other than the row's own flag.
constexpr KeyFacts kFacts[] = {
    {u"option", kOption, kLeftOption | kRightOption, 0, kShift | kControl | kCommand},
    {u"control", kControl, kLeftControl | kRightControl, 0, kShift | kOption | kCommand},
    {u"rightOption", kOption, kRightOption, kLeftOption, kShift | kControl | kCommand},
    {u"rightCommand", kCommand, kRightCommand, kLeftCommand, kShift | kControl | kOption},
};

const KeyFacts& factsOf(PointerHoldKey::Value value)
{
    return kFacts[static_cast<int>(value)];
}

} // namespace

std::optional<PointerHoldKey> PointerHoldKey::fromRawValue(QStringView raw)
{
    for (const Value value : kAllCases) {
        if (raw == QStringView(factsOf(value).raw))
            return PointerHoldKey(value);
    }
    return std::nullopt;
}

QString PointerHoldKey::rawValue() const
{
    return QString::fromUtf16(factsOf(m_value).raw);
}

PointerHoldKey PointerHoldKey::current(const TalkShortcut& talkShortcut)
{
    if (const auto stored = platform::settings()->string(kHoldKeySetting)) {
        // A stored name that matches no case is treated like a missing one and falls through to
        // the default.
        if (const auto key = fromRawValue(*stored))
            return *key;
    }
    return defaultFor(talkShortcut);
}

void PointerHoldKey::save(PointerHoldKey key)
{
    platform::settings()->setString(kHoldKeySetting, key.rawValue());
}

PointerHoldKey PointerHoldKey::defaultFor(const TalkShortcut& talkShortcut)
{
    // Never default to a key the talk shortcut holds itself.
    if (!talkShortcut.keyCode && talkShortcut.side) {
        // A shortcut with a side and no key code is judged by that physical key. If sideKey()
        // knows no such key, the plain modifiers below decide instead.
        if (const auto side = TalkShortcut::sideKey(*talkShortcut.side)) {
            // Both the flag and a left or right Option bit must match. Either side rules Option
            // out, because the option case accepts both physical keys.
            const bool optionKey =
                side->flag == modifier::kOption &&
                (side->bit & (modifier::kLeftOption | modifier::kRightOption)) != 0;
            return optionKey ? rightCommand : option;
        }
    }
    return (talkShortcut.modifiers & modifier::kOption) ? rightCommand : option;
}

bool PointerHoldKey::isUsed(const TalkShortcut& talkShortcut) const
{
    if (!talkShortcut.keyCode && talkShortcut.side) {
        // Physical bits are compared here, not just the flag: for a talk key that is left Option,
        // option is used but rightOption is not, since its own bits hold only the right key.
        if (const auto side = TalkShortcut::sideKey(*talkShortcut.side))
            return side->flag == modifierFlag() && (side->bit & ownBits()) != 0;
    }
    // Without a usable side, sharing the modifier flag is enough, so a shortcut with Option counts
    // as using both option and rightOption.
    return (talkShortcut.modifiers & modifierFlag()) != 0;
}

QString PointerHoldKey::label() const
{
    // Written as the desktop writes keys: "⌥" and "Right ⌘", or "Alt" and "Right Super".
    switch (m_value) {
    case option:
        return input::Shortcut{.modifiers = kOption}.displayText();
    case control:
        return input::Shortcut{.modifiers = kControl}.displayText();
    case rightOption:
        return input::Shortcut{.modifiers = kOption, .side = keycode::kRightOption}.displayText();
    case rightCommand:
        return input::Shortcut{.modifiers = kCommand, .side = keycode::kRightCommand}.displayText();
    }
    return {};
}

QString PointerHoldKey::clickLabel() const
{
    // A Linux desktop gives a click with a modifier no meaning of its own: the application
    // decides.
    if (platform::inputEvents().keyNaming() == platform::InputEvents::KeyNaming::names)
        return format(L(QStringLiteral("ptrmode.heldClick")), {label()});
    // The other naming style has a separate text for each modifier; both Option cases share one
    // and differ only in the inserted label.
    switch (m_value) {
    case control:
        return L(QStringLiteral("ptrmode.controlClick"));
    case rightCommand:
        return format(L(QStringLiteral("ptrmode.commandClick")), {label()});
    case option:
    case rightOption:
        return format(L(QStringLiteral("ptrmode.optionClick")), {label()});
    }
    return {};
}

std::uint64_t PointerHoldKey::modifierFlag() const
{
    return factsOf(m_value).flag;
}

std::uint64_t PointerHoldKey::ownBits() const
{
    return factsOf(m_value).own;
}

std::uint64_t PointerHoldKey::otherSideBits() const
{
    return factsOf(m_value).otherSide;
}

std::uint64_t PointerHoldKey::chordModifiers() const
{
    return factsOf(m_value).chord;
}

} // namespace quillon
