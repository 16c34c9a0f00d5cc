#pragma once
// What the typing nudge reads of this desktop: the front application, the accessibility reads
// of the focus (off the main thread), the last dictation from the usage history, the talk
// shortcut and the global key-down monitor.

#include "pill/TypingNudge.h"

namespace quillon::app {

// Whether the user is typing into a real text field of another application: an input focus
// outside the system's own interface; a field that only takes text replacement counts only in
// an application of no refused or special category.
bool frontFocusIsTypingField();

pill::TypingNudgeDesktop typingNudgeDesktop();

} // namespace quillon::app
