#pragma once
// What the shared services need to know of a session's "transcript.json" without the speech
// subsystem: whether the record decodes at all, how many segments it holds and whether it
// carries a transcription error. Decoding follows the record's rules: "model" and "segments"
// are required, every other field may be absent or null but must have its type when present.

#include "core/Json.h"

#include <QString>

#include <optional>

namespace quillon {

struct TranscriptFacts
{
    qsizetype segmentCount = 0;
    bool hasTranscribeError = false;
};

std::optional<TranscriptFacts> transcriptFacts(const JsonValue& record);
// Fails as the file read does (core/Files.h), as parseJson does, or Malformed when the JSON is
// no transcript record.
Result<TranscriptFacts> readTranscriptFacts(const QString& path);

} // namespace quillon
