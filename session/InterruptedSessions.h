#pragma once
// Sessions the program never finished: it ended (killed, crashed, the machine gone) while it
// recorded or processed them, so their folders hold a recording but no "session.md". At the next
// launch each one whose recording still holds sound becomes a session whose transcription failed:
// a cut recording is made whole (rebuilt from its sound journal where one is left), the files the stop and the processing would have written are put
// in place (the input events as far as the stop recorded them, none when it never came) and the
// session file says that the program stopped before the transcript. So the history lists it with
// its recording, and its detail offers to transcribe it again.

#include "core/Clock.h"

#include <QString>
#include <QStringList>

namespace quillon::InterruptedSessions {

// Recovers the unfinished session folders of the data folder made before `launchedAt`: the
// folders of the running program are never touched. Gives the recovered folders in name order.
// Blocks; run it on the pool.
// A session finished without its recording (the disk was full) has its recording rebuilt; it is
// not counted.
QStringList recover(WallTime launchedAt);

// One folder: false when it is no unfinished session (it has its "session.md", it is a cancelled
// recording, it has no recording) or its recording holds no sound. A transcript the processing
// kept before it ended becomes the session's text; without one the session says it was never
// transcribed.
bool recoverFolder(const QString& folder);

// The recovered sessions the user has not been told of yet, in name order: a program ended
// between a recovery and its notice still owes it. Blocks; run it on the pool.
QStringList untold();
// The user has been told of these recovered sessions.
void told(const QStringList& folders);

} // namespace quillon::InterruptedSessions
