#pragma once
// The direction every window of the program lays out in: right to left for an Arabic or Hebrew
// interface. It is set on the application when a command starts and, in the program, again
// after each settings change, so windows already open mirror as Qt mirrors right-to-left
// layouts, and windows made later start mirrored.

#include <QString>

namespace quillon::ui {

class Prefs;

void applyInterfaceDirection(const QString& language);
// applyInterfaceDirection now and again after each settings change.
void followInterfaceDirection(Prefs& prefs);

} // namespace quillon::ui
