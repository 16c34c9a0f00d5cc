/*
 * Draws a task's chip in one of three looks and cross-fades between them. setState records the old
 * and the new state and runs m_change from 0 to 1; paintEvent then lays both looks over each
 * other, weighted by it. The label's weight depends on the state, so a change of state can also
 * change the width the chip asks for.
 */
#include "onboarding/TaskChip.h"

#include "onboarding/OnboardingPalette.h"
#include "platform/Appearance.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QVariantAnimation>

#include <cmath>

namespace quillon::onboarding {

TaskChip::TaskChip(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
    , m_animation(new QVariantAnimation(this))
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_animation->setStartValue(0.0);
    m_animation->setEndValue(1.0);
    m_animation->setEasingCurve(QEasingCurve::OutQuad);
    connect(m_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_change = value.toDouble();
        update();
    });
}

// Setting the state it already has returns early and leaves a running fade alone. A change in
// mid-fade starts over from the full look of the state just left, not from the mixture on screen.
// With the default pace of 0 the new look is there at once.
void TaskChip::setState(State state, std::chrono::milliseconds pace)
{
    if (state == m_state)
        return;
    m_before = m_state;
    m_state = state;
    m_animation->stop();
    // The value for an instant change, which stands unless the fade below resets it to 0.
    m_change = 1;
    if (pace.count() > 0 && isVisible() && !platform::appearance().reduceMotion()) {
        m_change = 0;
        m_animation->setDuration(int(pace.count()));
        m_animation->start();
    }
    updateGeometry();
    update();
}

void TaskChip::setTextSize(double size)
{
    m_textSize = size;
    updateGeometry();
    update();
}

QFont TaskChip::labelFont(State state) const
{
    return ui::systemFont(m_textSize, state == State::upcoming ? QFont::Normal : QFont::DemiBold);
}

// Measures the label in the weight of the new state. The fixed parts take 2 * 9 + 14 + 5 = 37, so
// a text 60.2 wide gives 97.2, rounded up to 98 so that the label is not cut.
QSize TaskChip::sizeHint() const
{
    const double text = QFontMetricsF(labelFont(m_state)).horizontalAdvance(m_text);
    return {int(std::ceil(2 * kPadding + kIndicator + kSpacing + text)), kHeight};
}

void TaskChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // At m_change 0.25 the old look is painted at 0.75 and the new one over it at 0.25. Once the
    // fade is over, the old look is skipped.
    if (m_change < 1)
        paintLook(painter, m_before, 1 - m_change);
    paintLook(painter, m_state, m_change);
}

void TaskChip::paintLook(QPainter& painter, State state, double opacity)
{
    // The two factors multiply: halfway through a fade an upcoming capsule is drawn at 0.5 * 0.55
    // = 0.275.
    painter.setOpacity(opacity * (state == State::upcoming ? kUpcomingOpacity : 1));
    const bool current = state == State::current;
    const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double radius = capsule.height() / 2;
    painter.setPen(current ? Qt::NoPen : QPen(palette::kLine.in(*this), 1));
    painter.setBrush(current ? palette::kInk.in(*this) : palette::kCard.in(*this));
    painter.drawRoundedRect(capsule, radius, radius);

    // The indicator leads, the label follows, in the reading order of the language.
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    const double indicatorX = mirrored ? width() - kPadding - kIndicator : kPadding;
    const QRectF indicator(indicatorX, (height() - kIndicator) / 2.0, kIndicator, kIndicator);
    const double half = kRingWidth / 2;
    if (state == State::done) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kGranted.in(*this));
        painter.drawEllipse(indicator);
        const QRectF check(indicator.center() - QPointF(kCheckSize / 2, kCheckSize / 2),
                           QSizeF(kCheckSize, kCheckSize));
        ui::drawIcon(painter, ui::Icon::check, check, Qt::white, {.weight = kCheckWeight},
                     ui::appearanceOf(*this));
    } else {
        QColor ring = current ? palette::kPaper.in(*this) : palette::kLine.in(*this);
        if (current)
            ring.setAlphaF(float(kCurrentRingOpacity));
        painter.setPen(QPen(ring, kRingWidth));
        painter.setBrush(Qt::NoBrush);
        // Inset by half the ring's width, so the stroke's outer edge matches the size of the done
        // disc.
        painter.drawEllipse(indicator.adjusted(half, half, -half, -half));
    }

    // The name of a task to come stays at full strength: faded with its chip, it would no longer
    // read as text (about 2:1 against the page).
    painter.setOpacity(opacity);
    const QColor ink = current                 ? palette::kPaper.in(*this)
                       : state == State::done ? palette::kInk.in(*this)
                                              : palette::kInkMuted.in(*this);
    painter.setFont(labelFont(state));
    painter.setPen(ink);
    const double textX = mirrored ? kPadding : kPadding + kIndicator + kSpacing;
    const QRectF label(textX, 0, width() - 2 * kPadding - kIndicator - kSpacing, height());
    // The side is already chosen from mirrored; without AlignAbsolute, Qt would swap left and
    // right once more in a right-to-left layout.
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignAbsolute |
                                (mirrored ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
                     m_text);
}

} // namespace quillon::onboarding
