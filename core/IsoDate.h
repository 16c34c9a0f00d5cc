#pragma once
// ISO 8601 dates as the program's own records write them: UTC, whole seconds, suffix Z.

#include "core/Clock.h"

#include <QString>

#include <optional>

namespace quillon {

QString isoDate(WallTime time);

// Reads "2026-12-21T20:31:21Z", with optional fractional seconds and a "+hh:mm" offset. A date
// outside what WallTime holds (about the years 1678 to 2262) is none.
std::optional<WallTime> parseIsoDate(const QString& text);

} // namespace quillon
