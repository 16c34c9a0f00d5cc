#pragma once
// A window with no owner to take its appearance from (the onboarding, the feedback form) follows
// the `appearance` setting and the desktop's preferred scheme itself.

#include <functional>

class QWidget;

namespace quillon::ui {

// Gives the window the appearance now, and again at every change of the setting or of the
// desktop's preference for as long as it lives; `alsoOnChange`, where given, runs each time
// beside it (the window's title in a newly chosen language, say).
void followAppearanceSetting(QWidget& window, std::function<void()> alsoOnChange = {});

} // namespace quillon::ui
