/*
 * Maps a cue to a file in the resources and plays it, reading the setting anew for each cue.
 */
#include "app/CueSounds.h"

#include "platform/Defaults.h"
#include "platform/Paths.h"
#include "platform/Sounds.h"

namespace quillon::app {

namespace {

constexpr double kCueVolume = 0.6;
constexpr double kCountdownVolume = 0.3;

QString cueName(CueSound sound)
{
    switch (sound) {
    case CueSound::start:
        return QStringLiteral("record-start");
    case CueSound::stop:
        return QStringLiteral("record-stop");
    case CueSound::countdown:
        // Leaves the switch for the final return, which also gives every other value a name.
        break;
    }
    return QStringLiteral("countdown");
}

} // namespace

bool finishSoundEnabled()
{
    const QVariant stored = platform::settings()->object(QStringLiteral("finishSound"));
    // Only a stored number that converts to false silences the cues; a value isNumber rejects
    // leaves them on.
    return !platform::Defaults::isNumber(stored) || stored.toBool();
}

void playCueSound(CueSound sound)
{
    if (!finishSoundEnabled())
        return;
    const QString path = platform::paths::resources() + QStringLiteral("/cues/") + cueName(sound) +
                         QStringLiteral(".wav");
    platform::sounds().play(path, sound == CueSound::countdown ? kCountdownVolume : kCueVolume);
}

} // namespace quillon::app
