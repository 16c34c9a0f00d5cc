#pragma once
// What an event may carry off the machine: only the properties named for its type, and every
// text among a dictation's diagnostics masked the way error texts are (home folder as "~",
// vendor names masked, at most 300 characters).

#include "core/Json.h"

#include <QString>

#include <optional>

namespace quillon {

// The properties to send, or none when events of this type are not sent at all.
std::optional<JsonObject> telemetryProps(const QString& type, const JsonObject& props);

} // namespace quillon
