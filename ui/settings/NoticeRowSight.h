#pragma once
// When the contribution notice row counts as seen, which is what records the notice: its window
// is on screen, the row has a height, and at least 60 % of that height lies inside the window's
// content and inside every widget around it (a scroll area's viewport clips it). "On screen" is
// the desktop's window list: the window is listed (mapped, not minimised, on this desktop), the
// row lies on a screen, and the windows in front of it do not wholly cover it. A check replaces
// that decision for one scope with a WindowShownSeam. Main thread.

#include "core/ScopedOverride.h"

#include <QWidget>

#include <functional>

namespace quillon::ui {

inline constexpr double kNoticeRowSeenShare = 0.6;

struct WindowShownSeam
{
    // Whether the top-level window counts as on screen, in place of the desktop's window list.
    std::function<bool(const QWidget& window)> shown;

    WindowShownSeam() = default;
    WindowShownSeam(const WindowShownSeam&) = delete;
    WindowShownSeam& operator=(const WindowShownSeam&) = delete;

    static const WindowShownSeam* installed() { return ScopedOverride<WindowShownSeam>::active(); }

private:
    ScopedOverride<WindowShownSeam> m_inPlace{*this};
};

bool isNoticeRowSeen(const QWidget& row);

} // namespace quillon::ui
