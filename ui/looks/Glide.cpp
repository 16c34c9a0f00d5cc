/*
 * Moves a widget's picture, or a scroll bar's value, along an easing curve. The only state is kept
 * on the target itself: a widget's glide lives in its graphics effect and a bar's in a named child
 * animation, so a later call finds the running one there and reuses it.
 */
#include "ui/looks/Glide.h"

#include "platform/Appearance.h"

#include <QAbstractSlider>
#include <QGraphicsEffect>
#include <QPainter>
#include <QVariantAnimation>
#include <QWidget>

namespace quillon::ui::glide {

namespace {

// Draws the widget moved by an offset that its animation eases to nothing; in place it lets the
// widget draw itself directly.
class GlideEffect : public QGraphicsEffect
{
public:
    explicit GlideEffect(QWidget& target)
        : QGraphicsEffect(&target)
        , m_animation(new QVariantAnimation(this))
    {
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& value) { place(value.toPointF()); });
    }

    void start(QPointF from, std::chrono::milliseconds duration, QEasingCurve::Type curve)
    {
        m_animation->stop();
        m_animation->setDuration(int(duration.count()));
        m_animation->setEasingCurve(curve);
        m_animation->setStartValue(from);
        m_animation->setEndValue(QPointF());
        // Set directly, so the offset holds from this call on and does not wait for the
        // animation's first change.
        place(from);
        m_animation->start();
    }
    // In its place at once.
    void settle()
    {
        m_animation->stop();
        place(QPointF());
    }
    void place(QPointF offset)
    {
        m_offset = offset;
        // The animation ends on exactly QPointF(), which switches the effect off here when a glide
        // completes.
        setEnabled(!offset.isNull());
        update();
    }
    QPointF offset() const { return m_offset; }

    QRectF boundingRectFor(const QRectF& rect) const override
    {
        // Spans the widget's place and its displaced picture, widened to whole pixels: 100 wide
        // moved 20 right gives 120.
        return rect.united(rect.translated(m_offset)).toAlignedRect();
    }

protected:
    void draw(QPainter* painter) override
    {
        QPoint at;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &at);
        painter->drawPixmap(QPointF(at) + m_offset, pixmap);
    }

private:
    QVariantAnimation* m_animation;
    QPointF m_offset;
};

GlideEffect* effectOf(const QWidget& target)
{
    // Null both without an effect and with one of another kind; from() tells the two apart before
    // it installs its own.
    return dynamic_cast<GlideEffect*>(target.graphicsEffect());
}

} // namespace

void from(QWidget& target, QPoint displacement, std::chrono::milliseconds duration,
          QEasingCurve::Type curve)
{
    GlideEffect* effect = effectOf(target);
    const bool still = platform::appearance().reduceMotion() || !target.isVisible() ||
                       displacement.isNull();
    if (still) {
        // A glide begun earlier must end too, or the widget would go on being drawn away from its
        // place.
        if (effect)
            effect->settle();
        return;
    }
    if (!effect) {
        if (target.graphicsEffect())
            return; // drawn by an effect of its own: it stands in its place
        effect = new GlideEffect(target);
        target.setGraphicsEffect(effect);
    }
    effect->start(displacement, duration, curve);
}

QPoint displacement(const QWidget& target)
{
    const GlideEffect* effect = effectOf(target);
    return effect ? effect->offset().toPoint() : QPoint();
}

void scroll(QAbstractSlider& bar, int to, std::chrono::milliseconds duration,
            QEasingCurve::Type curve)
{
    static const QString kName = QStringLiteral("glide.scroll");
    auto* animation = bar.findChild<QVariantAnimation*>(kName, Qt::FindDirectChildrenOnly);
    // Stopped before the value is set below; a running animation would pull the bar away again at
    // its next step.
    if (animation)
        animation->stop();
    if (platform::appearance().reduceMotion() || !bar.window()->isVisible()) {
        bar.setValue(to);
        return;
    }
    if (!animation) {
        animation = new QVariantAnimation(&bar);
        animation->setObjectName(kName);
        // Connected only when the animation is created, so reusing it does not add a second
        // connection.
        QObject::connect(animation, &QVariantAnimation::valueChanged, &bar,
                         [&bar](const QVariant& value) { bar.setValue(qRound(value.toDouble())); });
    }
    animation->setDuration(int(duration.count()));
    animation->setEasingCurve(curve);
    // Read from the bar now, so a glide taken over midway goes on from where it stands. Both ends
    // are doubles, as the animation interpolates between values of one type.
    animation->setStartValue(double(bar.value()));
    animation->setEndValue(double(to));
    animation->start();
}

} // namespace quillon::ui::glide
