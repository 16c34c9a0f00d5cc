#include "ui/looks/Reveal.h"

#include "platform/Appearance.h"

#include <QGraphicsEffect>
#include <QPainter>
#include <QSignalBlocker>
#include <QSizePolicy>
#include <QTimer>
#include <QVariantAnimation>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace quillon::ui {

namespace {

// The point of the rectangle that the alignment names.
QPointF anchorIn(const QRectF& rect, Qt::Alignment anchor)
{
    const double x = anchor & Qt::AlignLeft    ? rect.left()
                     : anchor & Qt::AlignRight ? rect.right()
                                               : rect.center().x();
    const double y = anchor & Qt::AlignTop      ? rect.top()
                     : anchor & Qt::AlignBottom ? rect.bottom()
                                                : rect.center().y();
    return {x, y};
}

} // namespace

// Draws the widget at an opacity, moved down by an offset and scaled about an anchor.
class RevealEffect : public QGraphicsEffect
{
public:
    RevealEffect(QObject* parent, Qt::Alignment anchor)
        : QGraphicsEffect(parent)
        , m_anchor(anchor)
    {
    }

    double opacity = 1;
    QPointF offset;
    double scale = 1;

    QRectF boundingRectFor(const QRectF& rect) const override
    {
        const auto whole = [](double length) {
            return length < 0 ? std::floor(length) : std::ceil(length);
        };
        return rect.united(rect.translated(whole(offset.x()), whole(offset.y())));
    }

protected:
    void draw(QPainter* painter) override
    {
        if (opacity <= 0)
            return;
        QPoint at;
        const QPixmap pixmap = sourcePixmap(Qt::LogicalCoordinates, &at);
        painter->save();
        painter->setOpacity(opacity);
        if (scale != 1) {
            const QPointF anchor = anchorIn(sourceBoundingRect(Qt::LogicalCoordinates), m_anchor);
            painter->translate(anchor);
            painter->scale(scale, scale);
            painter->translate(-anchor);
            painter->setRenderHint(QPainter::SmoothPixmapTransform);
        }
        painter->drawPixmap(QPointF(at) + offset, pixmap);
        painter->restore();
    }

private:
    Qt::Alignment m_anchor;
};

Reveal::Reveal(QWidget& target, std::chrono::milliseconds duration, double drop, State initial)
    : Reveal(target, Motion{.in = duration, .drop = drop}, initial)
{
}

Reveal::Reveal(QWidget& target, Motion motion, State initial)
    : QObject(&target)
    , m_target(&target)
    , m_effect(new RevealEffect(&target, motion.anchor))
    , m_animation(new QVariantAnimation(this))
    , m_motion(motion)
    , m_state(initial)
{
    if (m_motion.out.count() == 0)
        m_motion.out = m_motion.in;
    QSizePolicy keep = target.sizePolicy();
    keep.setRetainSizeWhenHidden(motion.room == HiddenRoom::kept);
    target.setSizePolicy(keep);
    target.setGraphicsEffect(m_effect);
    m_animation->setEasingCurve(motion.curve);
    connect(m_animation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { apply(amountAt(value.toDouble())); });
    connect(m_animation, &QVariantAnimation::finished, this, [this] {
        if (m_state == State::hidden && m_target)
            m_target->hide();
    });
    const bool shown = initial == State::shown;
    apply(shown ? 1 : 0);
    target.setVisible(shown);
}

Reveal* Reveal::enter(QWidget& target, Motion motion, Entry entry)
{
    if (entry == Entry::fromNow) {
        // Drawn hidden without leaving the screen, so it comes in without a turn unshown.
        auto* reveal = new Reveal(target, motion, State::shown);
        reveal->m_state = State::hidden;
        reveal->apply(0);
        reveal->set(State::shown);
        return reveal;
    }
    const bool comingIn = entry == Entry::comingIn;
    auto* reveal = new Reveal(target, motion, comingIn ? State::hidden : State::shown);
    if (comingIn)
        QTimer::singleShot(0, reveal, [reveal] { reveal->set(State::shown); });
    return reveal;
}

Reveal* Reveal::leave(QWidget& target, Motion motion)
{
    auto* reveal = new Reveal(target, motion, State::shown);
    QTimer::singleShot(0, reveal, [reveal] { reveal->set(State::hidden); });
    return reveal;
}

void Reveal::set(State state)
{
    if (state == m_state || !m_target)
        return;
    m_state = state;
    const double target = state == State::shown ? 1 : 0;
    m_animation->stop();
    const bool onScreen = m_target->window()->isVisible();
    if (platform::appearance().reduceMotion() || !onScreen) {
        apply(target);
        m_target->setVisible(state == State::shown);
        return;
    }
    if (state == State::shown)
        m_target->show();
    // From wherever the last change left it. A new duration re-reads the stopped animation's
    // value at its old time: unheard, so the widget does not jump there.
    const double from = amount();
    apply(from); // in the direction the layout has now
    const bool showing = state == State::shown;
    m_runningSpring = showing || !m_motion.springOut ? m_motion.spring : m_motion.springOut;
    m_from = from;
    m_to = target;
    {
        const QSignalBlocker quiet(m_animation);
        if (m_runningSpring) {
            // The animation runs the spring's clock from 0 to its settling; amountAt maps it.
            m_animation->setEasingCurve(QEasingCurve::Linear);
            m_animation->setDuration(int(std::lround(m_runningSpring->settleTime() * 1000)));
            m_animation->setStartValue(0.0);
            m_animation->setEndValue(1.0);
        } else {
            m_animation->setEasingCurve(m_motion.curve);
            m_animation->setDuration(int((showing ? m_motion.in : m_motion.out).count()));
            m_animation->setStartValue(from);
            m_animation->setEndValue(target);
        }
    }
    m_animation->start();
}

double Reveal::amountAt(double value) const
{
    if (!m_runningSpring)
        return value;
    if (value >= 1)
        return m_to; // settled: exactly in place
    const double age = value * m_runningSpring->settleTime();
    return m_from + (m_to - m_from) * m_runningSpring->progress(age);
}

double Reveal::amount() const
{
    return m_effect->opacity;
}

double Reveal::offset() const
{
    return m_effect->offset.y();
}

QPointF Reveal::displacement() const
{
    return m_effect->offset;
}

double Reveal::scale() const
{
    return m_effect->scale;
}

void Reveal::apply(double amount)
{
    // A spring passes its place: the motion overshoots, the opacity stops at full.
    m_effect->opacity = std::clamp(amount, 0.0, 1.0);
    const double trailing = m_target && m_target->isRightToLeft() ? -1 : 1;
    m_effect->offset = QPointF(trailing * m_motion.shift, m_motion.drop) * (1 - amount);
    m_effect->scale = m_motion.scale + (1 - m_motion.scale) * amount;
    // In place the widget draws itself directly: nothing to blend, and what it holds (a video,
    // a scrolled view) is not redrawn into a pixmap at every paint.
    m_effect->setEnabled(amount != 1);
    m_effect->update();
}

} // namespace quillon::ui
