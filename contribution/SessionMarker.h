#pragma once
// The terms a recording starts under, stamped on its session folder as ".contribute.json", and
// the check at its end that they still hold: a session started under other terms, another
// account or another contributor id is never handed to the queue. File errors are swallowed: a
// session whose marker cannot be written or read is simply not contributed. Caller's thread.

#include <QString>

namespace quillon::Contribute {

inline constexpr auto kMarkerName = ".contribute.json";
// Markers older than this are swept at launch (a crash or a quit during a recording).
inline constexpr double kStaleMarkerSeconds = 86400;

enum class Transcription { cloud, onDevice };

// Called right after the session folder was made, while the contribution feature is on. A
// session transcribed on the device is marked but never shared.
void writeMarker(const QString& sessionFolder, Transcription transcription);
// Whether the stored marker still matches the current terms; the marker is gone afterwards.
bool markerAllows(const QString& sessionFolder);
// For the paths where a finished recording is not handed over; errors are ignored.
void removeMarker(const QString& sessionFolder);
// Deletes the markers of the session folders under root last modified more than olderThan
// seconds ago; the folders themselves and everything else stay.
void removeStaleMarkers(const QString& root, double olderThan);

} // namespace quillon::Contribute
