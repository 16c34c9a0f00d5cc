#pragma once
// The desktop's default web browser, as "xdg-settings get default-web-browser" names it: the
// program is started and left to run, and its answer comes back through the event loop, so the
// caller never waits on it. Main thread only (the answer arrives through its event loop).

#include <QString>

#include <functional>
#include <optional>

namespace quillon::platform {

// Past this the question goes unanswered: the program is killed and the answer is none.
inline constexpr int kDefaultBrowserDeadlineMs = 3000;

// `done` gets the desktop-file id ("firefox-esr" of "firefox-esr.desktop"), or none when the
// program is missing, fails, names nothing or misses the deadline; always exactly once.
void askDefaultWebBrowser(std::function<void(std::optional<QString> desktopFileId)> done);

} // namespace quillon::platform
