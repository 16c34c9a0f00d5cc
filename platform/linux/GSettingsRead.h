#pragma once
// One value of GSettings, as `gsettings get SCHEMA KEY` prints it (a string keeps its quotes),
// read within a deadline: gsettings may be held up by a settings service that does not answer.
// Blocks its caller up to the deadline, so it runs off the main thread.

#include <QString>

#include <optional>

namespace quillon::platform {

// None when gsettings is missing, fails or does not answer in time.
std::optional<QString> readGSetting(const QString& schema, const QString& key);

} // namespace quillon::platform
