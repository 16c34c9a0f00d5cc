#pragma once
// The dictation's cues, bundle sounds played through the desktop's sounds: start, stop and the
// countdown near the recording's cap. The setting "finishSound" silences all three.

namespace quillon::app {

enum class CueSound { start, stop, countdown };

// The setting "finishSound": true when it is missing or not stored as a Boolean.
bool finishSoundEnabled();

// Plays the cue unless "finishSound" is off; a missing cue file is silent.
void playCueSound(CueSound sound);

} // namespace quillon::app
