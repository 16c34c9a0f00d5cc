#pragma once
// "--window-check": the window list's cases (accessibility/Windows.h), one line each.

namespace quillon::diagnostics {

// Prints "✓" or "✗", the label, " → " and the value per case; true when every case held.
bool runWindowCheck();

} // namespace quillon::diagnostics
