#pragma once
// The input events a session's "events.jsonl" holds, one per line, for the readers that count
// them (the history item, the per-recording diagnostics). Pure functions of the file.

#include "pointing/InputEvent.h"

#include <QString>

#include <cstdint>
#include <vector>

namespace quillon {

// Each non-empty line decoded as one input event; a line that does not decode is skipped and the
// others still count. Empty when the file cannot be read or is not UTF-8.
std::vector<InputEvent> readSessionEvents(const QString& sessionFolder);

// Point events that were shown: a "shown" of false does not count, no mark does (files written
// before the mark existed).
std::int64_t shownPointCount(const QString& sessionFolder);

} // namespace quillon
