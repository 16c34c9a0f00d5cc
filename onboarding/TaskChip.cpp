#include "onboarding/TaskChip.h"

#include "onboarding/OnboardingPalette.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace quillon::onboarding {

TaskChip::TaskChip(const QString& text, QWidget* parent)
    : QWidget(parent)
    , m_text(text)
{
    setAccessibleName(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void TaskChip::setState(State state)
{
    if (state == m_state)
        return;
    m_state = state;
    updateGeometry();
    update();
}

void TaskChip::setTextSize(double size)
{
    m_textSize = size;
    updateGeometry();
    update();
}

QFont TaskChip::labelFont() const
{
    return ui::systemFont(m_textSize,
                          m_state == State::upcoming ? QFont::Normal : QFont::DemiBold);
}

QSize TaskChip::sizeHint() const
{
    const double text = QFontMetricsF(labelFont()).horizontalAdvance(m_text);
    return {int(std::ceil(2 * kPadding + kIndicator + kSpacing + text)), kHeight};
}

void TaskChip::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (m_state == State::upcoming)
        painter.setOpacity(kUpcomingOpacity);
    const bool current = m_state == State::current;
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
    if (m_state == State::done) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kGreen.in(*this));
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
        painter.drawEllipse(indicator.adjusted(half, half, -half, -half));
    }

    // The name of a task to come stays at full strength: faded with its chip, it would no longer
    // read as text (about 2:1 against the page).
    painter.setOpacity(1);
    const QColor ink = current                   ? palette::kPaper.in(*this)
                       : m_state == State::done ? palette::kInk.in(*this)
                                                : palette::kInkMuted.in(*this);
    painter.setFont(labelFont());
    painter.setPen(ink);
    const double textX = mirrored ? kPadding : kPadding + kIndicator + kSpacing;
    const QRectF label(textX, 0, width() - 2 * kPadding - kIndicator - kSpacing, height());
    painter.drawText(label, Qt::AlignVCenter | Qt::AlignAbsolute |
                                (mirrored ? Qt::AlignRight : Qt::AlignLeft) | Qt::TextSingleLine,
                     m_text);
}

} // namespace quillon::onboarding
