#pragma once
// The short feedback animations of the controls: a look that depends on a state (pressed,
// hovered, focused, selected) fades to its new value along an ease-out curve. Where the desktop
// asks for reduced motion, or the widget is not on screen, the change is immediate.

#include <QColor>
#include <QEasingCurve>
#include <QObject>
#include <QPointer>

#include <chrono>

class QVariantAnimation;
class QWidget;

namespace quillon::ui {

namespace motion {
inline constexpr std::chrono::milliseconds kPress{100};
inline constexpr std::chrono::milliseconds kHover{120};
inline constexpr std::chrono::milliseconds kFocus{150};
inline constexpr std::chrono::milliseconds kDismiss{200};
inline constexpr std::chrono::milliseconds kPage{180};
} // namespace motion

// One animated value between 0 (the state is off) and 1 (on). Every step repaints the owner.
class Fade : public QObject
{
public:
    Fade(QWidget& owner, std::chrono::milliseconds duration, bool on = false,
         QEasingCurve curve = QEasingCurve::OutQuad);

    void set(bool on);
    bool on() const { return m_on; }
    // The value drawn now.
    double value() const { return m_value; }

private:
    QPointer<QWidget> m_owner;
    QVariantAnimation* m_animation;
    bool m_on;
    double m_value;
};

// A value that goes round from 0 to 1, again and again, one round a period, while its owner is
// on screen; every step repaints the owner. Where the desktop asks for reduced motion it stays
// at 0.
class Turn : public QObject
{
public:
    Turn(QWidget& owner, std::chrono::milliseconds period);

    // How far round the turn is now.
    double value() const { return m_value; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow();

    QPointer<QWidget> m_owner;
    QVariantAnimation* m_animation;
    double m_value = 0;
};

// The colour `amount` of the way from `from` to `to`, alpha included.
QColor blend(const QColor& from, const QColor& to, double amount);
double blend(double from, double to, double amount);

} // namespace quillon::ui
