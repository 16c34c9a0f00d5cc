#pragma once
// The focus diagnostics: one application's focus dump with chosen switches set ("--focus-probe"),
// the focus a few seconds after launch written to a file ("--focus-check"), and a running watch
// of secure keyboard input and focus ("--secure-input-watch").

#include "diagnostics/support/Arguments.h"

namespace quillon::diagnostics {

int runFocusProbe(const Arguments& arguments);
int runFocusCheck(const Arguments& arguments);
int runSecureInputWatch(const Arguments& arguments);

} // namespace quillon::diagnostics
