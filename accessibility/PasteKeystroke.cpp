/*
 * Posts the paste chord on the key that types "v", and separately waits for held modifiers by
 * polling through the main executor without blocking. sendPasteKeystroke does not look at held
 * modifiers itself, so a caller that needs them released must send from the step given to
 * pasteWhenModifiersReleased.
 */
#include "accessibility/PasteKeystroke.h"

#include "core/Clock.h"
#include "core/Executor.h"
#include "platform/InputEvents.h"

#include <QStringList>

#include <array>
#include <cmath>

namespace quillon::AX {

namespace {

constexpr double kModifierPollSeconds = 0.02;
constexpr std::uint16_t kLastSearchedKey = 127;

struct ModifierName
{
    std::uint64_t flag;
    const char* name;
};
// The order here is the order of the names in the output. Function is outside kWaitedModifiers, so
// "fn" cannot come from the flags passed to a step.
constexpr std::array<ModifierName, 5> kModifierNames = {{
    {0x40000, "ctrl"},
    {0x80000, "opt"},
    {0x20000, "shift"},
    {0x100000, "cmd"},
    {0x800000, "fn"},
}};

// One poll: it either runs step and ends, or moves step into the next posted poll, so step runs no
// more than once.
void modifierPass(double startTime, double limit, PasteStep step)
{
    const std::uint64_t held = platform::inputEvents().physicalModifierFlags() & kWaitedModifiers;
    const double elapsed = currentClock().uptime() - startTime;
    // The limit is tested only at a poll, so it can be overrun by an interval: with a limit of 0.5
    // s and a poll at 0.49 s, the next comes at about 0.51 s and step gets about 510. Flags other
    // than 0 tell step that the wait timed out.
    if (held == 0 || elapsed >= limit) {
        step(std::llround(elapsed * 1000), held);
        return;
    }
    mainExecutor().postAfter(Seconds(kModifierPollSeconds),
                             [startTime, limit, step = std::move(step)]() mutable {
                                 modifierPass(startTime, limit, std::move(step));
                             });
}

} // namespace

std::optional<std::uint16_t>
keyCodeForCharacter(const std::function<std::optional<QString>(std::uint16_t)>& translate,
                    const QString& character)
{
    const QString wanted = character.toLower();
    auto types = [&](std::uint16_t code) {
        const std::optional<QString> text = translate(code);
        // An empty text never matches, so an empty character finds no key.
        return text && !text->isEmpty() && text->toLower() == wanted;
    };
    // Key 9 goes first so that it wins even when a lower code also types "v".
    if (wanted == u"v" && types(kFallbackPasteKey))
        return kFallbackPasteKey;
    for (std::uint16_t code = 0; code <= kLastSearchedKey; ++code) {
        if (types(code))
            return code;
    }
    return std::nullopt;
}

bool sendPasteKeystroke()
{
    platform::InputEvents& events = platform::inputEvents();
    const std::uint16_t key =
        keyCodeForCharacter([&](std::uint16_t code) { return events.characterOfKey(code, 0); }, "v")
            .value_or(kFallbackPasteKey);
    return events.postKeystroke(key, events.pasteModifier()).any();
}

void pasteWhenModifiersReleased(double startTime, double limit, PasteStep step)
{
    modifierPass(startTime, limit, std::move(step));
}

// Bits without a table entry are left out: 0x120000 gives "shift,cmd", and 0 gives an empty
// string.
QString modifierNames(std::uint64_t flags)
{
    QStringList names;
    for (const ModifierName& each : kModifierNames) {
        if ((flags & each.flag) == each.flag)
            names.append(QString::fromLatin1(each.name));
    }
    return names.join(',');
}

} // namespace quillon::AX
