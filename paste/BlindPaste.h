#pragma once
// The application lists of the focus decision: applications that take files, canvases,
// remote-desktop viewers, the system's own interface and its notification interface, and the
// declared categories in which a blind paste is refused. Entries are lower case; one ending in
// "." is a prefix. Each list holds the other platform's entries followed by the Linux
// companions of the same kind (desktop-file ids and window classes).

#include <QString>
#include <QStringList>

#include <optional>

namespace quillon {

namespace BlindPaste {
const QStringList& files();
const QStringList& canvas();
const QStringList& remote();
const QStringList& system();
const QStringList& notificationUI();
const QStringList& deniedCategories();
} // namespace BlindPaste

// Each name of the application (platform::applicationNamesOf), lower-cased, against the
// entries: an entry ending in "." matches as a prefix, any other when equal to the name or
// followed in it by "."; a missing or empty identifier never matches.
bool bundleIDMatches(const std::optional<QString>& bundleId, const QStringList& entries);

} // namespace quillon
