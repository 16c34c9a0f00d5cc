#pragma once
// Sessions that showed a password manager, a password or wallet settings pane, a keyring or a
// desktop password prompt are never uploaded: one event naming such a window or application
// excludes the whole session. The lists are built once; any thread.

#include <QString>

#include <optional>

namespace quillon::Contribute {

// Whether the session's events.jsonl names a sensitive window or application. A session without
// readable events is not sensitive (the upload still needs its other files).
bool hasSensitiveWindow(const QString& sessionFolder);

// One event's fields as events.jsonl writes them; none for a field that is absent.
bool isSensitiveEvent(const std::optional<QString>& bundle, const std::optional<QString>& window,
                      const std::optional<QString>& app);

// A window title as the lists compare it: no-break spaces and hyphens made plain, direction
// marks dropped, lower case, runs of white space as one space.
QString normalisedTitle(const QString& title);

} // namespace quillon::Contribute
