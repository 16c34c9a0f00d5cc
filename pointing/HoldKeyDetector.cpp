#include "pointing/HoldKeyDetector.h"

namespace quillon {

namespace {

// The talk shortcut's modifiers that matter here: Shift, Control, Option, Command, Function.
constexpr std::uint64_t kTalkModifierMask = 0x9e0000;
constexpr double kHoldDelay = 0.2;

} // namespace

HoldKeyDetector::HoldKeyDetector(PointerHoldKey key, const TalkShortcut& talkShortcut,
                                 FlagsSource physicalFlags)
    : m_key(key)
    , m_talkFlags(talkShortcut.modifiers & kTalkModifierMask)
    , m_talkKeyCode(talkShortcut.keyCode)
    , m_physicalFlags(std::move(physicalFlags))
{
}

void HoldKeyDetector::flagsChanged(std::uint64_t flags, double t)
{
    const std::uint64_t own = flags & m_key.ownBits();
    const std::uint64_t chord = flags & m_key.chordModifiers() & ~m_talkFlags;
    if (chord != 0) {
        if (own != 0)
            cancel(t);
        else
            end(t);
        return;
    }
    if (own == 0) {
        end(t);
        return;
    }
    if ((flags & m_key.otherSideBits()) != 0) {
        cancel(t);
        return;
    }
    if (!m_downAt && !m_holding)
        m_downAt = t;
}

void HoldKeyDetector::keyDown(std::optional<std::uint16_t> keyCode, double t)
{
    // The talk key and its auto-repeat never spoil a hold.
    if (keyCode && m_talkKeyCode && *keyCode == *m_talkKeyCode)
        return;
    cancel(t);
}

void HoldKeyDetector::tick(double now)
{
    if (!m_downAt && !m_holding)
        return;
    if (m_physicalFlags && (m_physicalFlags() & m_key.modifierFlag()) == 0) {
        end(now); // the release event never reached us
        return;
    }
    if (m_downAt && !m_holding && now - *m_downAt >= kHoldDelay) {
        m_holding = true;
        m_holdStart = now;
        if (onStart)
            onStart(now);
    }
}

bool HoldKeyDetector::stopHold()
{
    m_downAt.reset();
    if (!m_holding)
        return false;
    m_holding = false;
    m_holdStart.reset();
    return true;
}

void HoldKeyDetector::end(double t)
{
    if (stopHold() && onEnd)
        onEnd(t);
}

void HoldKeyDetector::cancel(double t)
{
    if (stopHold() && onCancel)
        onCancel(t);
}

} // namespace quillon
