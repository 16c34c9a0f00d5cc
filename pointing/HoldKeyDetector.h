#pragma once

#include "pointing/PointerHoldKey.h"
#include "pointing/TalkShortcut.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace quillon {

// Turns modifier-key events into the start, end or cancellation of a hold of the chosen key
// held by itself. A hold starts 0.2 s after the key went down alone; another key or a chord
// modifier spoils it; releasing the key ends it. Times are seconds on one clock of the owner,
// handed back to the callbacks, which run synchronously after the state has changed.
class HoldKeyDetector
{
public:
    // Reads the live modifier state of the keyboard.
    using FlagsSource = std::function<std::uint64_t()>;

    HoldKeyDetector(PointerHoldKey key, const TalkShortcut& talkShortcut,
                    FlagsSource physicalFlags);

    void flagsChanged(std::uint64_t flags, double t);
    void keyDown(std::optional<std::uint16_t> keyCode, double t);
    // Starts a hold after 0.2 s and ends one whose release never arrived.
    void tick(double now);

    PointerHoldKey key() const { return m_key; }
    bool holding() const { return m_holding; }
    std::optional<double> holdStart() const { return m_holdStart; }
    std::optional<double> downAt() const { return m_downAt; }

    std::function<void(double)> onStart;
    std::function<void(double)> onEnd;    // released: keep what was pointed at
    std::function<void(double)> onCancel; // spoilt: discard it

private:
    void end(double t);
    void cancel(double t);
    bool stopHold();

    PointerHoldKey m_key;
    std::uint64_t m_talkFlags;
    std::optional<std::uint16_t> m_talkKeyCode;
    FlagsSource m_physicalFlags;
    bool m_holding = false;
    std::optional<double> m_holdStart;
    std::optional<double> m_downAt;
};

} // namespace quillon
