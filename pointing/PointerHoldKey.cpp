#include "pointing/PointerHoldKey.h"

#include "core/Format.h"
#include "platform/Defaults.h"
#include "services/L.h"

namespace quillon {

namespace {

const QString holdKeySetting = QStringLiteral("pointerHoldKey");

struct KeyFacts
{
    const char16_t* raw;
    std::uint64_t flag;
    std::uint64_t own;
    std::uint64_t otherSide;
    std::uint64_t chord;
};

using namespace modifier;

constexpr KeyFacts facts[] = {
    {u"option", option, leftOption | rightOption, 0, shift | control | command},
    {u"control", control, leftControl | rightControl, 0, shift | option | command},
    {u"rightOption", option, rightOption, leftOption, shift | control | command},
    {u"rightCommand", command, rightCommand, leftCommand, shift | control | option},
};

const KeyFacts& factsOf(PointerHoldKey::Value value)
{
    return facts[static_cast<int>(value)];
}

} // namespace

std::optional<PointerHoldKey> PointerHoldKey::fromRawValue(QStringView raw)
{
    for (const Value value : allCases) {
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
    if (const auto stored = platform::settings()->string(holdKeySetting)) {
        if (const auto key = fromRawValue(*stored))
            return *key;
    }
    return defaultFor(talkShortcut);
}

void PointerHoldKey::save(PointerHoldKey key)
{
    platform::settings()->setString(holdKeySetting, key.rawValue());
}

PointerHoldKey PointerHoldKey::defaultFor(const TalkShortcut& talkShortcut)
{
    // Never default to a key the talk shortcut holds itself.
    if (!talkShortcut.keyCode && talkShortcut.side) {
        if (const auto side = TalkShortcut::sideKey(*talkShortcut.side)) {
            const bool optionKey =
                side->flag == modifier::option &&
                (side->bit & (modifier::leftOption | modifier::rightOption)) != 0;
            return optionKey ? rightCommand : option;
        }
    }
    return (talkShortcut.modifiers & modifier::option) ? rightCommand : option;
}

bool PointerHoldKey::isUsed(const TalkShortcut& talkShortcut) const
{
    if (!talkShortcut.keyCode && talkShortcut.side) {
        if (const auto side = TalkShortcut::sideKey(*talkShortcut.side))
            return side->flag == modifierFlag() && (side->bit & ownBits()) != 0;
    }
    return (talkShortcut.modifiers & modifierFlag()) != 0;
}

QString PointerHoldKey::label() const
{
    switch (m_value) {
    case option:
        return QStringLiteral("⌥");
    case control:
        return QStringLiteral("⌃");
    case rightOption:
        return format(L(QStringLiteral("key.right")), {QStringLiteral("⌥")});
    case rightCommand:
        return format(L(QStringLiteral("key.right")), {QStringLiteral("⌘")});
    }
    return {};
}

QString PointerHoldKey::clickLabel() const
{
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
