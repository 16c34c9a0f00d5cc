#pragma once
// One recognised segment as the transcription commands print it: its times, then its text.

#include "speech/TranscriptOutput.h"

#include <QString>

namespace quillon::diagnostics {

inline QString segmentLine(const SpeechSegment& segment)
{
    return QString::asprintf("  %6.2f-%6.2f  ", segment.start, segment.end) + segment.text;
}

} // namespace quillon::diagnostics
