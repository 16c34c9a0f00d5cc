/*
 * Converts shortcuts between the forms the program uses: stored JSON, display text in Linux names
 * or in symbols, menu key equivalents, and modifier masks to compare with key events. Fixed tables
 * answer for side keys, modifiers and named keys, and the keyboard layout is asked about the rest.
 * A shortcut without a key may carry a side key, which then decides its text.
 */
#include "input/Shortcut.h"

#include "core/Json.h"
#include "platform/InputEvents.h"
#include "services/L.h"

#include <array>
#include <utility>

namespace quillon::input {

namespace {

using namespace modifier;

// Each entry holds the modifier's general flag, the bit of its own side, the bit of the opposite
// side, its symbol, its Linux name and whether it is the right one. fn has no sides, so its bits
// are 0 and the last field is empty.
constexpr std::array<std::pair<std::uint16_t, SideKey>, 9> kSideKeys{{
    {keycode::kLeftCommand, {kCommand, kLeftCommand, kRightCommand, "⌘", "Super", false}},
    {keycode::kRightCommand, {kCommand, kRightCommand, kLeftCommand, "⌘", "Super", true}},
    {keycode::kLeftOption, {kOption, kLeftOption, kRightOption, "⌥", "Alt", false}},
    {keycode::kRightOption, {kOption, kRightOption, kLeftOption, "⌥", "Alt", true}},
    {keycode::kLeftControl, {kControl, kLeftControl, kRightControl, "⌃", "Ctrl", false}},
    {keycode::kRightControl, {kControl, kRightControl, kLeftControl, "⌃", "Ctrl", true}},
    {keycode::kLeftShift, {kShift, kLeftShift, kRightShift, "⇧", "Shift", false}},
    {keycode::kRightShift, {kShift, kRightShift, kLeftShift, "⇧", "Shift", true}},
    {keycode::kFunction, {kFunction, 0, 0, "fn", "Fn", std::nullopt}},
}};

// The modifiers in the order both namings write them.
struct ModifierName
{
    std::uint64_t flag;
    const char* symbol;
    const char* name;
};
constexpr std::array<ModifierName, 4> kModifierNames{{
    {kControl, "⌃", "Ctrl"},
    {kOption, "⌥", "Alt"},
    {kShift, "⇧", "Shift"},
    {kCommand, "⌘", "Super"},
}};

// This table does more than name keys. isFunctionKey and menuKeyEquivalent take a name starting
// with "F" for a function key, and eventModifiers drops fn for every key listed here, so a new
// entry changes how that key is matched as well as how it is shown.
constexpr std::array<std::pair<std::uint16_t, const char*>, 29> kKeyNames{{
    {122, "F1"},  {120, "F2"},  {99, "F3"},   {118, "F4"},  {96, "F5"},   {97, "F6"},
    {98, "F7"},   {100, "F8"},  {101, "F9"},  {109, "F10"}, {103, "F11"}, {111, "F12"},
    {105, "F13"}, {107, "F14"}, {113, "F15"}, {106, "F16"}, {64, "F17"},  {79, "F18"},
    {80, "F19"},  {90, "F20"},  {123, "←"},   {124, "→"},   {125, "↓"},   {126, "↑"},
    {115, "↖"},   {119, "↘"},   {116, "⇞"},   {121, "⇟"},   {117, "⌦"},
}};

// Linux's names of the keys the symbol table draws as arrows and signs.
constexpr std::array<std::pair<std::uint16_t, const char*>, 9> kLinuxKeyNames{{
    {123, "Left"},
    {124, "Right"},
    {125, "Down"},
    {126, "Up"},
    {115, "Home"},
    {119, "End"},
    {116, "Page Up"},
    {121, "Page Down"},
    {117, "Delete"},
}};

// The menu's characters for the arrow keys and F1 onwards (F1 is the first after 0xF703).
constexpr std::array<std::pair<std::uint16_t, char16_t>, 4> kMenuArrows{{
    {123, 0xF702},
    {124, 0xF703},
    {126, 0xF700},
    {125, 0xF701},
}};
// The key's number is added to this: F1 gives 0xF704 and F20 gives 0xF717.
constexpr char16_t kFunctionKeyBase = 0xF703;

constexpr std::uint16_t kHighestLayoutKey = 127;

bool namedAsOnLinux()
{
    return platform::inputEvents().keyNaming() == platform::InputEvents::KeyNaming::names;
}

// "Right ⌃" or "Right Ctrl"; fn alone is only "fn" or "Fn".
QString sideKeyText(const SideKey& key, bool linuxNames)
{
    const QString text = QString::fromUtf8(linuxNames ? key.name : key.symbol);
    if (!key.right)
        return text;
    return L(*key.right ? "key.right" : "key.left", {text});
}

// Linux writes every part with a plus between: "Fn+Ctrl+Alt+V".
QString linuxText(const Shortcut& shortcut)
{
    QStringList parts;
    if (shortcut.modifiers & kFunction)
        parts << QStringLiteral("Fn");
    for (const ModifierName& modifier : kModifierNames) {
        if (shortcut.modifiers & modifier.flag)
            parts << QString::fromUtf8(modifier.name);
    }
    if (shortcut.keyCode)
        parts << keyName(*shortcut.keyCode);
    return parts.join(u'+');
}

// The other platform's menus: modifier symbols run together, fn set apart by a space, a key
// name longer than one character set apart too ("⌥⌘R", "fn ⇧", "⌘ F5").
QString symbolText(const Shortcut& shortcut)
{
    QString part;
    for (const ModifierName& modifier : kModifierNames) {
        if (shortcut.modifiers & modifier.flag)
            part += QString::fromUtf8(modifier.symbol);
    }
    // fn goes in front after the symbols are gathered, so Shift becomes "fn ⇧" while fn alone gets
    // no trailing space.
    if (shortcut.modifiers & kFunction)
        part = part.isEmpty() ? QStringLiteral("fn") : QStringLiteral("fn ") + part;
    if (!shortcut.keyCode)
        return part;
    const QString name = keyName(*shortcut.keyCode);
    if (part.isEmpty())
        return name;
    // A name of one character joins the symbols directly, as in "⌘R"; "F5" has two and is set
    // apart.
    if (name.size() < 2)
        return part + name;
    return part + u' ' + name;
}

std::optional<QString> linuxKeyName(std::uint16_t keyCode)
{
    // Only the names that differ from the common ones are found here. For F5 or a letter the
    // result is none, and keyName goes on to the shared table or the layout.
    for (const auto& [code, name] : kLinuxKeyNames) {
        if (code == keyCode)
            return QString::fromUtf8(name);
    }
    switch (keyCode) {
    case keycode::kReturnKey:
        return QStringLiteral("Enter");
    case keycode::kTab:
        return QStringLiteral("Tab");
    case keycode::kDeleteKey:
        return QStringLiteral("Backspace");
    case keycode::kEscape:
        return QStringLiteral("Esc");
    case keycode::kKeypadEnter:
        return QStringLiteral("Keypad Enter");
    }
    return std::nullopt;
}

std::optional<std::uint16_t> readCode(const JsonValue& value)
{
    const auto number = exactInteger(value);
    // The limit is that of the 16-bit code: without it, 65536 would wrap to key 0 in the cast
    // below.
    if (!number || *number < 0 || *number > 0xFFFF)
        return std::nullopt;
    return std::uint16_t(*number);
}

} // namespace

Shortcut Shortcut::fnKey()
{
    return {kFunction, std::nullopt, keycode::kFunction};
}

Shortcut Shortcut::defaultTalk()
{
    // The modifiers hold only the general Control flag; the side tells that the right one is
    // meant.
    return {kControl, std::nullopt, keycode::kRightControl};
}

Shortcut Shortcut::defaultToggle()
{
    return {kOption | kCommand, std::uint16_t(15), std::nullopt};
}

Shortcut Shortcut::defaultPasteLast()
{
    return {kControl | kOption, keycode::kV, std::nullopt};
}

QByteArray Shortcut::toData() const
{
    JsonObject object{{"modifiers", std::int64_t(modifiers)}};
    // A missing key or side is left out of the object, and fromData reads both as optional
    // members.
    if (keyCode)
        object.insert("keyCode", int(*keyCode));
    if (side)
        object.insert("side", int(*side));
    return writeJson(object);
}

std::optional<Shortcut> Shortcut::fromData(const QByteArray& data)
{
    const Result<JsonValue> parsed = parseJson(data);
    if (!parsed || !parsed->isObject())
        return std::nullopt;
    const JsonObject& object = parsed->toObject();
    const JsonValue* modifiers = object.find("modifiers");
    if (!modifiers)
        return std::nullopt;
    const auto flags = exactInteger(*modifiers);
    // A negative number would become a huge set of flags in the unsigned conversion below.
    if (!flags || *flags < 0)
        return std::nullopt;
    Shortcut shortcut{std::uint64_t(*flags), std::nullopt, std::nullopt};
    // If either read fails the whole shortcut is refused, so a caller never gets one that is half
    // read.
    if (!readOptionalMember(object, "keyCode", shortcut.keyCode, readCode) ||
        !readOptionalMember(object, "side", shortcut.side, readCode))
        return std::nullopt;
    return shortcut;
}

QString Shortcut::displayText() const
{
    const bool linuxNames = namedAsOnLinux();
    // The side counts only when there is no key. If it is not a known side key, the text is made
    // from the modifiers instead.
    if (!keyCode && side) {
        if (const auto key = sideKey(*side))
            return sideKeyText(*key, linuxNames);
    }
    return linuxNames ? linuxText(*this) : symbolText(*this);
}

Shortcut::KeyEquivalent Shortcut::menuKeyEquivalent() const
{
    // An empty result means the menu can show no equivalent: there is no key, or its layout
    // character is missing or longer than one unit.
    if (!keyCode)
        return {};
    // fn and the side bits are left out of the mask.
    const std::uint64_t mask = modifiers & (kShift | kControl | kOption | kCommand);
    for (const auto& [code, character] : kMenuArrows) {
        if (code == *keyCode)
            return {QString(QChar(character)), mask};
    }
    // The number is read from the name itself: key 96 is "F5", which gives 5 and the character
    // 0xF703 + 5 = 0xF708.
    if (const auto name = tableKeyName(*keyCode); name && name->startsWith(u'F')) {
        bool parsed = false;
        const int number = name->mid(1).toInt(&parsed);
        if (parsed && number > 0)
            return {QString(QChar(char16_t(kFunctionKeyBase + number))), mask};
    }
    // These keys need their own cases, because layoutCharacter trims white space and would find
    // nothing left of a space, tab or return.
    switch (*keyCode) {
    case keycode::kSpace:
        return {QStringLiteral(" "), mask};
    case keycode::kTab:
        return {QStringLiteral("\t"), mask};
    case keycode::kReturnKey:
        return {QStringLiteral("\r"), mask};
    }
    const auto character = layoutCharacter(*keyCode);
    // The letter stays in lower case; Shift is carried by the mask.
    if (character && character->size() == 1)
        return {character->toLower(), mask};
    return {};
}

std::optional<SideKey> sideKey(std::uint16_t keyCode)
{
    for (const auto& [code, key] : kSideKeys) {
        if (code == keyCode)
            return key;
    }
    return std::nullopt;
}

std::optional<QString> tableKeyName(std::uint16_t keyCode)
{
    for (const auto& [code, name] : kKeyNames) {
        if (code == keyCode)
            return QString::fromUtf8(name);
    }
    return std::nullopt;
}

bool isFunctionKey(std::uint16_t keyCode)
{
    const auto name = tableKeyName(keyCode);
    // True for F1 to F20, since no other name in the table starts with "F".
    return name && name->startsWith(u'F');
}

QString keyName(std::uint16_t keyCode)
{
    // Asked before the shared table, which would give "←" for key 123 where Linux expects "Left".
    // Function keys and the space bar have no separate Linux name and take the common path under
    // either naming.
    if (namedAsOnLinux()) {
        if (const auto name = linuxKeyName(keyCode))
            return *name;
    }
    if (const auto name = tableKeyName(keyCode))
        return *name;
    switch (keyCode) {
    case keycode::kReturnKey:
        return QStringLiteral("↩");
    case keycode::kTab:
        return QStringLiteral("⇥");
    case keycode::kSpace:
        return L("key.space");
    case keycode::kDeleteKey:
        return QStringLiteral("⌫");
    case keycode::kEscape:
        return QStringLiteral("⎋");
    case keycode::kKeypadEnter:
        return QStringLiteral("⌤");
    }
    if (const auto character = layoutCharacter(keyCode))
        return character->toUpper();
    // A key that neither the tables nor the layout can name is shown by its code: 200 becomes
    // "#200".
    return u'#' + QString::number(keyCode);
}

std::optional<QString> layoutCharacter(std::uint16_t keyCode)
{
    // Asked with no modifiers, so the result is the key's plain character whatever the shortcut
    // holds.
    const auto character = platform::inputEvents().characterOfKey(keyCode, 0);
    if (!character)
        return std::nullopt;
    const QString trimmed = character->trimmed();
    // A key that yields only white space counts as having no character, so callers never receive
    // an empty string.
    if (trimmed.isEmpty())
        return std::nullopt;
    return trimmed;
}

std::optional<std::uint16_t> keyCodeForCharacter(const QString& character, std::uint64_t modifiers)
{
    const auto& events = platform::inputEvents();
    // The loop below returns the lowest matching code, so the usual V key is tried first in case
    // another key also gives "v". Where the layout puts "v" elsewhere, this test fails and the
    // search finds it.
    if (character == u"v" && events.characterOfKey(keycode::kV, modifiers) == character)
        return keycode::kV;
    // Both ends are included, so a character that no key gives costs 128 lookups before none is
    // returned.
    for (std::uint16_t code = 0; code <= kHighestLayoutKey; ++code) {
        if (events.characterOfKey(code, modifiers) == character)
            return code;
    }
    return std::nullopt;
}

std::uint32_t carbonModifiers(std::uint64_t flags)
{
    // fn and the side bits have no counterpart in this mask and are dropped. Command with Option
    // gives 0x100 | 0x800 = 0x900.
    std::uint32_t mask = 0;
    if (flags & kCommand)
        mask |= 0x100;
    if (flags & kShift)
        mask |= 0x200;
    if (flags & kOption)
        mask |= 0x800;
    if (flags & kControl)
        mask |= 0x1000;
    return mask;
}

std::uint64_t eventModifiers(std::uint64_t flags, std::uint16_t keyCode)
{
    const std::uint64_t modifiers = flags & kShortcutMask;
    // Arrow and function keys can arrive with the fn flag though fn is not meant as part of the
    // shortcut. Command with F5 and that flag therefore compares as Command alone, while a letter
    // keeps its fn.
    if (tableKeyName(keyCode) && (modifiers & kFunction))
        return modifiers & ~kFunction;
    return modifiers;
}

bool isPressedBy(const Shortcut& shortcut, std::uint16_t keyCode, std::uint64_t flags)
{
    // The match is exact: an extra Shift fails it, and a shortcut without a key matches no event.
    // fn is dropped only on the event's side, so a shortcut on a key from the name table has to be
    // stored without fn to match.
    return shortcut.keyCode == keyCode &&
           eventModifiers(flags, keyCode) == (shortcut.modifiers & kShortcutMask);
}

bool isSideKeyDown(std::uint16_t keyCode, std::uint64_t flags)
{
    const auto key = sideKey(keyCode);
    if (!key)
        return false;
    // fn has side bit 0 in the table, so the test below could never succeed for it; its general
    // flag is used instead.
    if (keyCode == keycode::kFunction)
        return (flags & kFunction) != 0;
    // Tests the bit of this one side, so a held left Control does not count as the right one being
    // down.
    return (flags & key->bit) != 0;
}

} // namespace quillon::input
