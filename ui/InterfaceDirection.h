#pragma once
// The direction every window of the program lays out in: right to left for an Arabic or Hebrew
// interface. It is set on the application now and again after each settings change, so windows
// already open mirror as Qt mirrors right-to-left layouts, and windows made later start mirrored.

namespace quillon::ui {

class Prefs;

void followInterfaceDirection(Prefs& prefs);

} // namespace quillon::ui
