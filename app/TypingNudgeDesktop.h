#pragma once
// What the typing nudge reads of this desktop: the front application, the accessibility reads
// of the focus (off the main thread), the last dictation from the usage history, the talk
// shortcut and the global key-down monitor.

#include "pill/TypingNudge.h"

namespace quillon::app {

pill::TypingNudgeDesktop typingNudgeDesktop();

} // namespace quillon::app
