#pragma once
// The paste keystroke: the chord that pastes in the front application, on the key that types
// "v" in the user's layout; the wait for the user to let go of the modifiers first; and the
// names of modifier flags in the paste diagnostics.

#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace quillon::AX {

// Shift, Control, Option and Command; Caps Lock and Function are never waited for.
inline constexpr std::uint64_t kWaitedModifiers = 0x1e0000;
inline constexpr std::uint16_t kFallbackPasteKey = 9;

// The key code that types the character (lower-cased), trying 9 first for "v", then 0 to 127;
// none when no key does. translate gives a key's text, none when it types nothing.
std::optional<std::uint16_t>
keyCodeForCharacter(const std::function<std::optional<QString>(std::uint16_t)>& translate,
                    const QString& character);

// Posts the paste chord on the layout's "v" (9 when none is found). False when neither event
// could be posted: a paste that was not posted is never reported as sent.
bool sendPasteKeystroke();

// Runs step at once when no waited modifier is held or the limit has passed since startTime
// (an uptime reading), else polls every 0.02 s on the main executor until one of them holds.
// step gets the milliseconds waited since startTime and the waited modifiers still held.
using PasteStep = std::function<void(std::int64_t waitedMs, std::uint64_t flagsLeft)>;
void pasteWhenModifiersReleased(double startTime, double limit, PasteStep step);

// "ctrl", "opt", "shift", "cmd", "fn" for the bits set, joined by ",".
QString modifierNames(std::uint64_t flags);

} // namespace quillon::AX
