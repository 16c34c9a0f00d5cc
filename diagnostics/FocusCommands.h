#pragma once
// The focus diagnostics: one application's focus dump with chosen switches set ("--focus-probe"),
// the focus a few seconds after launch written to a file ("--focus-check"), and a running watch
// of secure keyboard input and focus ("--secure-input-watch").

namespace quillon::diagnostics {

int runFocusProbe();
int runFocusCheck();
int runSecureInputWatch();

} // namespace quillon::diagnostics
