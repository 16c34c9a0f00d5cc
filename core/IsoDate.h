#pragma once
// ISO 8601 dates as the program's own records write them: UTC, whole seconds, suffix Z.

#include "core/Clock.h"

#include <QString>

#include <optional>

namespace quillon {

QString isoDate(WallTime time);

// Whether a date read may carry a fraction of a second ("2026-12-21T20:31:21.5Z"). The records
// the program writes itself never do, and some of their readers refuse one.
enum class FractionalSeconds { accepted, refused };

// Reads "2026-12-21T20:31:21Z", with a "+hh:mm" offset and, unless refused, fractional seconds.
// A date outside what WallTime holds (about the years 1678 to 2262) is none.
std::optional<WallTime> parseIsoDate(const QString& text,
                                     FractionalSeconds fraction = FractionalSeconds::accepted);

} // namespace quillon
