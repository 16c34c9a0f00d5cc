#pragma once
// Posting key presses into the desktop as if typed, marked as this program's own. A stand-in
// beside the key and pointer event facility (platform/InputEvents.h), which watches and taps
// events but does not post them yet; it belongs there once that facility offers posting.

#include "platform/Facility.h"

#include <cstdint>

namespace quillon::platform {

struct PostedKeystroke
{
    bool down = false;
    bool up = false;
    bool any() const { return down || up; }
};

class SyntheticKeystrokes
{
public:
    virtual ~SyntheticKeystrokes() = default;
    // Key down then key up of a canonical key code with exactly these canonical modifier flags,
    // nothing waited between them. Says which of the two events were posted.
    virtual PostedKeystroke post(std::uint16_t keyCode, std::uint64_t flags) = 0;
    // The modifier of the paste chord: command on the other platform, control on Linux.
    virtual std::uint64_t pasteModifier() const = 0;
};

SyntheticKeystrokes& syntheticKeystrokes();

using ScopedSyntheticKeystrokes = ScopedFacility<SyntheticKeystrokes>;

} // namespace quillon::platform
