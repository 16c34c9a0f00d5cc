#pragma once
// The pill drawn with QPainter from its model, always in the dark scheme: the handle, the start
// button, the recording bar with its buttons, breathing dot, waveform, time and capture badge, a
// spinner with the preparing or processing text, a check with the result text, and notices with
// their icon, text and action button. Docked at the bottom the pill is a horizontal capsule with
// the caption or hint bubble above it; at a side it is a narrow upright capsule with one bubble
// beside it, facing the middle of the screen.

#include "pill/PillModel.h"
#include "pill/PillTransitions.h"

#include <QColor>
#include <QGuiApplication>
#include <QRectF>
#include <QWidget>

#include <optional>

namespace quillon::pill {

// The recording red.
inline const QColor kRecordingRed = QColor::fromRgbF(1.0f, 0.27f, 0.3f);

// Where the drawn parts of the pill lie inside a panel-sized rectangle.
struct PillLayout
{
    QRectF shape;  // the capsule, or the handle
    QRectF start;  // idle and hovered
    QRectF cancel; // recording
    QRectF stop;   // recording
    QRectF action; // a notice's button
    QRectF badge;  // the capture count while recording
    QRectF bubble; // the caption or hint above the pill, or the text beside it
    QString bubbleText;
};

// The moving parts' clock: seconds on an animation clock, and how long ago the latest capture
// pulsed the badge. Under reduced motion the badge never pulses.
struct PillMotion
{
    double seconds = 0;
    std::optional<double> pulseAge;
    // How long ago the phase last changed; none draws the pill at rest.
    std::optional<double> phaseAge;
    bool reduceMotion = false;
    // The bubble and the badge on their way in or out, and the capture count rolling.
    PiecesFrame pieces;
};

struct PhaseEntrance
{
    double opacity = 1;
    double scale = 1;
};
PhaseEntrance phaseEntrance(double age);

// The badge's scale `age` seconds after a capture: up to 1.28 in 0.09 s, back to 1 by 0.41 s.
double badgePulseScale(double age);
// The width of a notice's shape for its text and action in the pill's fonts.
double measuredNoticeWidth(const PillModel& model);
// Whether a wrapped notice's text shows whole at the bottom of the screen, within its two lines
// beside its icon and button: nothing of it cut off or ended with an ellipsis.
bool showsNoticeWhole(const PillModel& model);
// In a right-to-left interface the rows of the pill and of its bubbles run from the right: the
// cancel and stop buttons, the badge and a notice's button trade sides; the pill and its bubbles
// keep their places on the screen.
PillLayout layoutPill(const PillModel& model, const QRectF& panel,
                      Qt::LayoutDirection direction = QGuiApplication::layoutDirection());
// The localisation key of the tooltip of the control at `at`: the start button (beside a side
// pill only), cancel, stop and the capture badge; none elsewhere.
std::optional<QString> tooltipKey(const PillModel& model, const PillLayout& layout, QPointF at);
// In the painter's layout direction.
void paintPill(QPainter& painter, const PillModel& model, const QRectF& panel,
               const PillMotion& motion = {});

class PillView : public QWidget
{
public:
    explicit PillView(PillModel& model, QWidget* parent = nullptr);
    // Moves the animations on to the clock's time; redraws only while something moves.
    void animate(double seconds, bool reduceMotion);
    PillLayout currentLayout() const
    {
        return layoutPill(m_model, QRectF(rect()), layoutDirection());
    }

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void followPieces();

    PillModel& m_model;
    PillMotion m_motion;
    PillTransitions m_transitions;
    int m_seenPulse = 0;
    PillPhase m_seenPhase;
    std::optional<double> m_phaseAt;
    std::optional<double> m_pulseAt;
    enum class PillButton { none, start, stop, cancel, action };
    PillButton buttonAt(QPointF at) const;
    void act(PillButton button);

    std::optional<QPointF> m_pressAt;
    // The button under the press; it acts when the press ends on it without having dragged.
    PillButton m_pressed = PillButton::none;
    bool m_dragging = false;
};

} // namespace quillon::pill
