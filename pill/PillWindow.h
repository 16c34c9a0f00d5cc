#pragma once
// The pill's window: a frameless, always-on-top tool window that never takes the keyboard focus
// (X11: no input focus, skipped by the window manager), at the dock frame of the screen under
// the pointer. A tick every 1/30 s follows the pointer between screens, sets the model's
// hovering (with a 0.25 s grace on leaving) and limits the window's input to the pill's shape.

#include "core/Timer.h"
#include "pill/PillController.h"
#include "pill/PillView.h"

#include <QWidget>

#include <memory>

namespace quillon::pill {

// A frameless tool window above the others that the window manager leaves alone
// (override-redirect) and that never takes the keyboard focus.
inline constexpr Qt::WindowFlags kPillWindowFlags =
    Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
    Qt::X11BypassWindowManagerHint;
// The pill stands one above the screen saver's level where the desktop has levels.
inline constexpr int kPillWindowLevel = 1001;

inline constexpr double kTickInterval = 1.0 / 30;
inline constexpr double kHoverGrace = 0.25;

class PillWindow
{
public:
    explicit PillWindow(std::shared_ptr<PillController> controller);
    ~PillWindow();
    QWidget& window() { return *m_window; }
    void tick();

private:
    void place(bool force);

    std::shared_ptr<PillController> m_controller;
    std::unique_ptr<QWidget> m_window;
    PillView* m_view = nullptr;
    Timer m_tick;
    QString m_screenName;
    std::optional<double> m_unhoverAt;
};

} // namespace quillon::pill
