/*
 * Shows one checklist step and runs its action when the row is clicked. StartRow takes all the
 * pointer input, since its marker, text and label let mouse events through to it. It drives one
 * hover fade, which GoLabel holds by reference and reads whenever it paints. Whether the row acts
 * as a button is decided by actionable(), which governs the label and cursor at construction and
 * the hover and click afterwards.
 */
#include "ui/main/StartRow.h"

#include "services/L.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Motion.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"

#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

namespace quillon::ui {

StartMarker::StartMarker(bool done, QWidget* parent)
    : QWidget(parent)
    , m_done(done)
{
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void StartMarker::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF frame(0, 0, kSide, kSide);
    if (m_done) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::brand());
        painter.drawEllipse(frame);
        // The check is centred in the disc: 9 − 11 / 2 = 3.5, so it spans 3.5 to 14.5 of the 18.
        const QRectF check(frame.center() - QPointF(kCheckSize / 2, kCheckSize / 2),
                           QSizeF(kCheckSize, kCheckSize));
        drawIcon(painter, Icon::check, check, Qt::white, {.weight = kCheckWeight},
                 appearanceOf(*this));
        return;
    }
    QColor ring = palette::kInkTertiary.in(*this);
    ring.setAlphaF(kRingOpacity);
    painter.setPen(QPen(ring, kRingWidth));
    painter.setBrush(Qt::NoBrush);
    // Inside the circle's edge.
    const double half = kRingWidth / 2;
    // A pen straddles the path it draws, so the path is moved in by half its width, 0.75. The ring
    // then covers 0 to 1.5 from the edge and is not clipped by the widget.
    painter.drawEllipse(frame.adjusted(half, half, -half, -half));
}

// Only a reference to the fade is stored, so the fade must outlive the label.
GoLabel::GoLabel(const Fade& hover, QWidget* parent)
    : QWidget(parent)
    , m_hover(hover)
    , m_text(L(QStringLiteral("main.home.start.go")))
{
    setFont(systemFont(kTextSize, QFont::DemiBold));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(m_text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize GoLabel::sizeHint() const
{
    // Rounded up so that nothing is cut: text 14.3 wide gives 14.3 + 3 + 8 = 25.3, hence 26. The
    // fraction gained widens the gap before the chevron.
    const QFontMetricsF metrics(font());
    return {int(std::ceil(metrics.horizontalAdvance(m_text) + kSpacing + kChevronSize)),
            int(std::ceil(std::max(metrics.height(), kChevronSize)))};
}

QColor GoLabel::ink() const
{
    return blend(palette::kInkSecondary.in(*this), palette::kInk.in(*this), m_hover.value());
}

void GoLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = ink();
    const double textWidth = QFontMetricsF(font()).horizontalAdvance(m_text);
    const bool mirrored = layoutDirection() == Qt::RightToLeft;
    // Text first in reading order, the chevron after it, pointing the way the language reads.
    const QRectF text(mirrored ? width() - textWidth : 0, 0, textWidth, height());
    const QRectF chevron(mirrored ? 0 : width() - kChevronSize, (height() - kChevronSize) / 2,
                         kChevronSize, kChevronSize);
    painter.setPen(colour);
    // The rectangle is already mirrored, and AlignAbsolute keeps Qt from swapping left and right a
    // second time.
    painter.drawText(text, Qt::AlignVCenter | Qt::AlignAbsolute | Qt::AlignLeft, m_text);
    drawIcon(painter, Icon::next, chevron, colour,
             {.weight = kChevronWeight, .facing = readingFacing(layoutDirection())},
             appearanceOf(*this));
}

// The step is moved into the member, so everything below must read m_step and not the parameter.
StartRow::StartRow(StartStep step, QWidget* parent)
    : QWidget(parent)
    , m_step(std::move(step))
    , m_hover(new Fade(*this, motion::kHover, false, QEasingCurve::OutQuad))
{
    setAccessibleName(m_step.text);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, kInset, 0, kInset);
    row->setSpacing(kSpacing);
    row->addWidget(new StartMarker(m_step.done, this), 0, Qt::AlignVCenter);
    auto* text = new PaletteText(m_step.text,
                                 {.size = 13,
                                  .colour = m_step.done ? palette::kInkSecondary : palette::kInk,
                                  .lines = TextStyle::Lines::wrapped},
                                 this);
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The text's stretch takes all spare width and pushes the label to the trailing end.
    row->addWidget(text, 1, Qt::AlignVCenter);
    row->addSpacing(kLeastGap);
    if (actionable()) {
        setCursor(Qt::PointingHandCursor);
        m_go = new GoLabel(*m_hover, this);
        row->addWidget(m_go, 0, Qt::AlignVCenter);
    }
}

// A finished step is inert even if it carries an action, and so is an open step whose action is
// empty.
bool StartRow::actionable() const
{
    return !m_step.done && m_step.action;
}

bool StartRow::hovered() const
{
    return m_hover->on();
}

void StartRow::enterEvent(QEnterEvent* event)
{
    // A row that cannot be clicked never starts the fade, so hovered() stays false for it.
    if (actionable()) {
        m_hover->set(true);
        if (m_go)
            m_go->update();
    }
    QWidget::enterEvent(event);
}

void StartRow::leaveEvent(QEvent* event)
{
    m_hover->set(false);
    QWidget::leaveEvent(event);
}

void StartRow::mouseReleaseEvent(QMouseEvent* event)
{
    // Qt sends the release to the widget that was pressed, even when the pointer has left it. The
    // bounds check lets the user drag off the row to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        actionable())
        m_step.action();
    QWidget::mouseReleaseEvent(event);
}

} // namespace quillon::ui
