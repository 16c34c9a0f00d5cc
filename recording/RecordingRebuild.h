#pragma once
// A recording that was never finished (the program killed, or the disk full, while it recorded)
// made whole from its sound journal: the journal's sound, which runs up to the moment capture
// ended, with the picture the cut video file still holds (the last frame held to the end; a dark
// picture of the recording's size where none was written), in the layout of a finished recording.

#include "core/Result.h"

#include <QString>

namespace quillon {

// Whether the video file's folder holds the journal of a recording never finished.
bool hasSoundJournal(const QString& videoPath);

// Writes the rebuilt recording beside the video file, then puts it in the file's place and
// removes the journal; a file that is complete already is left as it is and the journal goes.
// The journal takes every buffer before the file does, so it holds all the file's sound and
// more. On failure (no room for the copy, a journal that cannot be read) nothing is
// changed; the error names the file and what failed. Blocks; run it on a queue.
Status rebuildFromJournal(const QString& videoPath);

} // namespace quillon
