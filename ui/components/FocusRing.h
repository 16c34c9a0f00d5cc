#pragma once
// The ring around the control that has the keyboard focus, while the keyboard moves it. The
// program's controls paint themselves and show no focus of their own: without the ring a user
// who tabs through a window cannot see where Space will land. As on other desktops the ring
// shows once a key moved the focus (Tab, Shift+Tab, arrows) and goes at the next click, where
// the pointer shows what acts. It is drawn over the window, clipped to what of the control can
// be seen, and follows the control as it moves, scrolls or goes.

#include "ui/looks/Palette.h"

#include <QPointer>
#include <QWidget>

namespace quillon::ui {

class FocusRing : public QObject
{
public:
    static constexpr double kWidth = 2;
    // Between the control's edge and the ring.
    static constexpr double kGap = 1.5;
    static constexpr double kLargestRadius = 10;

    // Watches the top-level window for as long as it lives; the window owns the ring.
    static FocusRing& watch(QWidget& window, DynamicColor colour);

    // The control the ring is drawn around now; none while it is hidden.
    QWidget* ringed() const;
    QColor colour() const { return m_colour.in(*m_window); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Overlay;
    FocusRing(QWidget& window, DynamicColor colour);
    bool inWindow(QObject* object) const;
    void follow();

    QWidget* m_window;
    DynamicColor m_colour;
    Overlay* m_overlay;
    QPointer<QWidget> m_ringed;
    bool m_keyboard = false; // the focus moved by a key since the last click
};

} // namespace quillon::ui
