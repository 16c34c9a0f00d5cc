#pragma once
// The pill's window: a frameless, always-on-top tool window that the window manager leaves alone
// (X11 override-redirect) and that never takes the keyboard focus, at the dock frame of the
// screen under the pointer. A tick every 1/30 s follows the pointer between screens, sets the
// model's hovering (with a 0.25 s grace on leaving) and moves the animations on; the window takes
// the clicks on the pill's shape only, the rest reaching the windows below. Dragging the pill shows
// the snap overlay and docks it where it is dropped. The window steps aside while the screen saver
// runs and is placed again at once when the display arrangement changes.

#include "core/Timer.h"
#include "pill/PillController.h"
#include "pill/PillDocking.h"
#include "pill/PillView.h"
#include "pill/SnapOverlay.h"
#include "ui/looks/PaintedShape.h"

#include <QPointF>
#include <QRegion>
#include <QSize>
#include <QWidget>

#include <memory>

class QScreen;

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
inline constexpr int kSnapAnimationMs = 220;

class PillWindow
{
public:
    explicit PillWindow(std::shared_ptr<PillController> controller);
    ~PillWindow();
    QWidget& window() { return *m_window; }
    void tick();

    // The screen point at the centre of the shown notice's action button, while a notice shows
    // on the pill docked at the bottom.
    std::optional<QPoint> noticeActionPoint() const;
    // "胶囊: " and the phase, whether the window shows and is not covered, and its frame.
    QString visibilityReport() const;

private:
    void place(bool force);
    void followScreenChanges();
    void followScreenSaver();
    void dragChanged();
    void dragEnded();
    ShapeState shapeState() const;
    QRectF hitRect() const;
    void takeClicksOnTheShape();

    std::shared_ptr<PillController> m_controller;
    std::unique_ptr<QWidget> m_window;
    PillView* m_view = nullptr;
    // Owned by the window; keeps it shaped while nothing composites.
    ui::PaintedShape* m_shape = nullptr;
    SnapOverlay m_snap;
    Timer m_tick;
    QScreen* m_screen = nullptr;
    // The size of the frame last given to the window; the snap's animation passes through
    // others on its way there.
    QSize m_placedSize;
    QPointF m_grabOffset;
    std::optional<double> m_unhoverAt;
    // The input region last set on the window, in its own coordinates.
    std::optional<QRegion> m_inputRegion;
    std::optional<int> m_sessionObserver;
};

} // namespace quillon::pill
