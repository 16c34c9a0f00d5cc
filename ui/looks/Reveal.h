#pragma once
// A widget that comes and goes in place: it fades in while moving a few points into its place
// and growing to its full size, and fades out the same way back, along an ease-out curve. Hidden,
// it keeps its room in the layout but is not shown, so it takes no clicks and is gone from
// accessibility (unless it is told to give its room up). Where the desktop asks for reduced motion, or the widget is not on screen, the
// change is immediate.

#include "core/Spring.h"

#include <QEasingCurve>
#include <QObject>
#include <QPointF>
#include <QPointer>
#include <Qt>

#include <chrono>
#include <optional>

class QVariantAnimation;
class QWidget;

namespace quillon::ui {

class RevealEffect;

class Reveal : public QObject
{
public:
    enum class State { hidden, shown };
    // Whether the layout keeps the widget's room while it is hidden.
    enum class HiddenRoom { kept, freed };

    struct Motion
    {
        std::chrono::milliseconds in;
        // Zero: as long as coming in.
        std::chrono::milliseconds out{0};
        // How far below its place the widget stands while hidden, in points; above when negative.
        double drop = 0;
        // How far toward the trailing edge it stands while hidden, in points (mirrored in a
        // right-to-left layout).
        double shift = 0;
        // Its size while hidden, as a share of its own; it grows about the anchor.
        double scale = 1;
        Qt::Alignment anchor = Qt::AlignCenter;
        HiddenRoom room = HiddenRoom::kept;
        QEasingCurve::Type curve = QEasingCurve::OutQuad;
        // A spring instead of the curve, coming in and going (`springOut`, when set, going):
        // the change then takes as long as the spring to settle, past its place and back.
        std::optional<Spring> spring;
        std::optional<Spring> springOut;
    };

    // `drop`: how far below its place the widget stands while hidden, in points.
    Reveal(QWidget& target, std::chrono::milliseconds duration, double drop, State initial);
    Reveal(QWidget& target, Motion motion, State initial);

    // How a widget just built takes its place: shown from the start, coming in once it is in
    // its window, where it can move, or coming in from now, already in its window (shown if it
    // was not).
    enum class Entry { atOnce, comingIn, fromNow };
    static Reveal* enter(QWidget& target, Motion motion, Entry entry);
    // A widget just built to go: shown at first, it goes once it is in its window.
    static Reveal* leave(QWidget& target, Motion motion);

    void set(State state);
    State state() const { return m_state; }
    // How far shown the widget is drawn now: 0 hidden, 1 in place.
    double amount() const;
    // How far below its place the widget is drawn now.
    double offset() const;
    // How far across and down from its place the widget is drawn now, in its own coordinates.
    QPointF displacement() const;
    // The share of its size the widget is drawn at now.
    double scale() const;

private:
    void apply(double amount);
    // The amount at the animation's value: its own along a curve, the spring's way from the
    // last change's start to its end along a spring.
    double amountAt(double value) const;

    QPointer<QWidget> m_target;
    RevealEffect* m_effect;
    QVariantAnimation* m_animation;
    Motion m_motion;
    State m_state;
    std::optional<Spring> m_runningSpring; // the spring of the change under way, if any
    double m_from = 0;
    double m_to = 0;
};

} // namespace quillon::ui
