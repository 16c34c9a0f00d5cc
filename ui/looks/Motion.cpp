/*
 * Drives animated values with QVariantAnimation and repaints the owner at each step. Fade runs
 * when set() changes its state and otherwise rests at 0 or 1; Turn loops, and starts or stops
 * itself on the owner's show and hide events. Both hold the owner through a QPointer and read the
 * reduced-motion setting when they decide whether to run.
 */
#include "ui/looks/Motion.h"

#include "platform/Appearance.h"

#include <QEvent>
#include <QVariantAnimation>
#include <QWidget>

namespace quillon::ui {

Fade::Fade(QWidget& owner, std::chrono::milliseconds duration, bool on, QEasingCurve curve)
    : QObject(&owner)
    , m_owner(&owner)
    , m_animation(new QVariantAnimation(this))
    , m_on(on)
    , m_value(on ? 1.0 : 0.0)
{
    m_animation->setDuration(int(duration.count()));
    m_animation->setEasingCurve(curve);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_value = value.toDouble();
        if (m_owner)
            m_owner->update();
    });
}

void Fade::set(bool on)
{
    if (on == m_on)
        return;
    // on() reports the new state from here, while value() may still be on its way to it.
    m_on = on;
    const double target = on ? 1.0 : 0.0;
    m_animation->stop();
    // No animation runs on this path, so nothing else would move the value or ask for the repaint.
    if (platform::appearance().reduceMotion() || !m_owner || !m_owner->isVisible()) {
        m_value = target;
        if (m_owner)
            m_owner->update();
        return;
    }
    // From wherever the last change left the value, so a quick back-and-forth does not jump.
    m_animation->setStartValue(m_value);
    m_animation->setEndValue(target);
    m_animation->start();
}

Turn::Turn(QWidget& owner, std::chrono::milliseconds period)
    : QObject(&owner)
    , m_owner(&owner)
    , m_animation(new QVariantAnimation(this))
{
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setDuration(int(period.count()));
    m_animation->setLoopCount(-1);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_value = value.toDouble();
        if (m_owner)
            m_owner->update();
    });
    // The filter sees later shows and hides; follow() covers an owner that is already visible.
    owner.installEventFilter(this);
    follow();
}

bool Turn::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        follow();
    return QObject::eventFilter(watched, event);
}

void Turn::follow()
{
    // Turning only where it is seen, and not at all for a desktop that asks for stillness.
    const bool turning =
        m_owner && m_owner->isVisible() && !platform::appearance().reduceMotion();
    // A turn under way is left alone, so a further Show does not send it back to 0.
    if (turning && m_animation->state() != QAbstractAnimation::Running) {
        m_animation->start();
    } else if (!turning) {
        m_animation->stop();
        m_value = 0;
    }
}

QColor blend(const QColor& from, const QColor& to, double amount)
{
    return QColor::fromRgbF(float(blend(from.redF(), to.redF(), amount)),
                            float(blend(from.greenF(), to.greenF(), amount)),
                            float(blend(from.blueF(), to.blueF(), amount)),
                            float(blend(from.alphaF(), to.alphaF(), amount)));
}

// Linear and not clamped: from 0.2 to 0.6, an amount of 0.5 gives 0.4.
double blend(double from, double to, double amount)
{
    return from + (to - from) * amount;
}

} // namespace quillon::ui
