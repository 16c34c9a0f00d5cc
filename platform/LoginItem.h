#pragma once
// Starting the program when the user logs in: an XDG autostart entry
// ($XDG_CONFIG_HOME/autostart/quillon.desktop) that runs this executable. The entry is ours
// alone: one written by the user or another program under that name is read as registered, and
// removing it removes it.

#include "core/Result.h"

#include <QString>

namespace quillon::platform {

// The autostart entry's path.
QString loginItemPath();
// An entry of that name exists and is not hidden (a `Hidden=true` entry is the desktop's way of
// switching an autostart entry off).
bool loginItemRegistered();
// Writes the entry for `executable` (an absolute path), replacing any entry of that name.
Status registerLoginItem(const QString& executable);
// Removes the entry; nothing there counts as done.
Status unregisterLoginItem();

// The entry's text: the executable quoted by the desktop-entry rules, so a path with spaces or
// quotes starts the same program.
QByteArray loginItemEntry(const QString& executable);

} // namespace quillon::platform
