#pragma once
// Short sound files played on the default output: the dictation's cues. A play never waits for
// the end of the sound, and a sound still playing starts again from its beginning.

#include "platform/Facility.h"

#include <QString>

namespace quillon::platform {

class Sounds
{
public:
    virtual ~Sounds() = default;

    // Plays the WAV file at `volume` (0 ... 1); a missing or unreadable file is silent.
    virtual void play(const QString& path, double volume) = 0;
};

// The selected desktop's sounds.
Sounds& sounds();

// Test hook: puts sounds in place for one scope.
using ScopedSounds = ScopedFacility<Sounds>;

} // namespace quillon::platform
