/*
 * Draws a switch and four kinds of button by hand, with animated press and hover states.
 * PaintedButton turns Qt's press signals and its enter and leave events into two fades, whose
 * values the subclasses read while painting. InkToggle stands apart from that base and runs a
 * single fade that follows its checked state. Several colour and opacity getters report the look a
 * widget is settling into, while paintEvent blends towards it, so a change to one of them needs a
 * matching change in the other.
 */
#include "ui/Buttons.h"

#include "ui/Fonts.h"
#include "ui/Motion.h"

#include <QPainter>
#include <QPainterPath>

namespace quillon::ui {

namespace {

// Measures of one ink button size, in pixels. The padding applies on the left and on the right of
// the label, so it counts twice in the width.
struct InkMetrics
{
    double fontSize;
    double padding;
    double height;
};

// systemFont rounds halves away from zero, so 13.5 is drawn at 14 pixels and 12.5 at 13.
constexpr InkMetrics kRegularInk{13.5, 18, 36};
constexpr InkMetrics kSmallInk{12.5, 14, 30};
constexpr double kSoftFontSize = 13;

QColor offTrack(const QWidget& toggle)
{
    QColor track = palette::kInkTertiary.in(toggle);
    track.setAlphaF(float(InkToggle::kOffTrackOpacity));
    return track;
}

// The reference is to a constant with static lifetime, so a caller may hold on to it.
const InkMetrics& inkMetrics(InkButton::Size size)
{
    return size == InkButton::Size::small ? kSmallInk : kRegularInk;
}

// A label 60 pixels wide gives 60 + 2 * 18 = 96 by 36 on a regular ink button, and 60 + 2 * 14 =
// 88 by 30 on a small one.
QSize labelSize(const QFont& font, const QString& text, double padding, double height)
{
    const int width = QFontMetrics(font).horizontalAdvance(text);
    return {qRound(width + 2 * padding), qRound(height)};
}

// Leaves the painter with the label's pen, so a shape without an outline has to be drawn first.
void drawLabel(QPainter& painter, const QRectF& rect, const QFont& font, const QColor& colour,
               const QString& text)
{
    painter.setFont(font);
    painter.setPen(colour);
    painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text);
}

} // namespace

// Shared by the painted buttons.

PaintedButton::PaintedButton(QWidget* parent)
    : QAbstractButton(parent)
    , m_press(new Fade(*this, motion::kPress))
    , m_hover(new Fade(*this, motion::kHover))
{
    setAttribute(Qt::WA_Hover);
    // Qt also emits released when the pointer is dragged off a held button, and pressed when it
    // comes back, so the fade follows the down state and not just the mouse button.
    connect(this, &QAbstractButton::pressed, this, [this] { m_press->set(true); });
    connect(this, &QAbstractButton::released, this, [this] { m_press->set(false); });
}

double PaintedButton::scale() const
{
    return blend(1.0, kPressedScale, m_press->value());
}

double PaintedButton::pressAmount() const
{
    return m_press->value();
}

double PaintedButton::hoverAmount() const
{
    return m_hover->value();
}

// The flag flips at once while the fade takes time, so code that tests the flag can be ahead of
// what is on screen.
void PaintedButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    m_hover->set(true);
    QAbstractButton::enterEvent(event);
}

void PaintedButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_hover->set(false);
    QAbstractButton::leaveEvent(event);
}

// Scales everything drawn afterwards about the button's middle. The last translation acts first:
// on a 96 by 36 button the point (48, 18) moves to the origin, is unaffected by the scaling there,
// and returns to (48, 18). Without the pair of translations the button would shrink towards its
// top left corner.
void PaintedButton::applyPressScale(QPainter& painter) const
{
    const QPointF centre = QRectF(rect()).center();
    painter.translate(centre);
    painter.scale(scale(), scale());
    painter.translate(-centre);
}

// The switch.

InkToggle::InkToggle(QWidget* parent)
    : QAbstractButton(parent)
    , m_on(new Fade(*this, motion::kPress))
{
    setCheckable(true);
    setFixedSize(kTrackWidth, kTrackHeight);
}

// The settled colour for the checked state; during a change paintEvent shows a mix of the two.
QColor InkToggle::trackColour() const
{
    return isChecked() ? palette::kInk.in(*this) : offTrack(*this);
}

// Reached through setChecked(). The base call comes first, as in nextCheckState.
void InkToggle::checkStateSet()
{
    QAbstractButton::checkStateSet();
    m_on->set(isChecked());
}

// Reached through a click. Qt does not call checkStateSet() for a setChecked() made inside
// nextCheckState(), so without this override a click would change the state and leave the knob
// where it was.
void InkToggle::nextCheckState()
{
    QAbstractButton::nextCheckState();
    m_on->set(isChecked());
}

void InkToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(InkButton::kDisabledOpacity);
    // The half pixel inset centres the 1 pixel outline on whole pixels and keeps it inside the
    // widget.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double on = m_on->value();
    painter.setPen(QPen(palette::kLine.in(*this), 1));
    painter.setBrush(blend(offTrack(*this), palette::kInk.in(*this), on));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob fills the height between the insets and travels between the same insets at the
    // sides. With a track of 40 by 24 and an inset of 3 it would be 18 wide, with x running from 3
    // to 40 - 3 - 18 = 19.
    const double knob = kTrackHeight - 2 * kKnobInset;
    const double x = blend(kKnobInset, kTrackWidth - kKnobInset - knob, on);
    painter.setPen(QPen(palette::kLine.in(*this), 0.5));
    painter.setBrush(palette::kCard.in(*this));
    painter.drawEllipse(QRectF(x, kKnobInset, knob, knob));
}

// The ink button.

InkButton::InkButton(const QString& text, Size size, QWidget* parent)
    : PaintedButton(parent)
    , m_size(size)
{
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont InkButton::labelFont() const
{
    return systemFont(inkMetrics(m_size).fontSize, QFont::DemiBold);
}

QSize InkButton::sizeHint() const
{
    const InkMetrics& metrics = inkMetrics(m_size);
    return labelSize(labelFont(), text(), metrics.padding, metrics.height);
}

// The settled opacity, which paintEvent reaches gradually. Disabled is tested first, so it wins
// over a held button.
double InkButton::opacity() const
{
    if (!isEnabled())
        return kDisabledOpacity;
    return isDown() ? kPressedOpacity : 1.0;
}

void InkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? blend(1.0, kPressedOpacity, pressAmount()) : kDisabledOpacity);
    // A button disabled while its press fade is still running is drawn at full size straight away.
    if (isEnabled())
        applyPressScale(painter);
    const QRectF capsule(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kInk.in(*this));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    drawLabel(painter, capsule, labelFont(), palette::kCanvas.in(*this), text());
}

// The hero button.

HeroButton::HeroButton(const QString& text, QWidget* parent)
    : PaintedButton(parent)
{
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// Must measure with the font paintEvent draws with, or the label no longer gets the padding
// reserved here.
QSize HeroButton::sizeHint() const
{
    return labelSize(systemFont(kFontSize, QFont::DemiBold), text(), kPadding, kHeight);
}

// Follows the running fade, unlike InkButton::opacity, so paintEvent can use it directly.
double HeroButton::opacity() const
{
    return blend(1.0, kPressedOpacity, pressAmount());
}

void HeroButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(opacity());
    applyPressScale(painter);
    const QRectF capsule(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(kIvory);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    drawLabel(painter, capsule, systemFont(kFontSize, QFont::DemiBold), kText, text());
}

// The soft button.

SoftButton::SoftButton(const QString& text, Role role, QWidget* parent)
    : PaintedButton(parent)
    , m_role(role)
{
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize SoftButton::sizeHint() const
{
    return labelSize(systemFont(kSoftFontSize, QFont::Medium), text(), kPadding, kHeight);
}

double SoftButton::fillOpacity() const
{
    return hovered() ? 1.0 : kRestFillOpacity;
}

double SoftButton::opacity() const
{
    return isDown() ? kPressedOpacity : 1.0;
}

QColor SoftButton::textColour() const
{
    return m_role == Role::destructive ? palette::brand() : palette::kInk.in(*this);
}

void SoftButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(blend(1.0, kPressedOpacity, pressAmount()));
    applyPressScale(painter);
    QColor fill = palette::kFill.in(*this);
    // Replaces the colour's own alpha; the painter's press opacity then multiplies it, so a fill
    // at 0.5 under an opacity of 0.8 ends up at 0.4.
    fill.setAlphaF(float(blend(kRestFillOpacity, 1.0, hoverAmount())));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    drawLabel(painter, QRectF(rect()), systemFont(kSoftFontSize, QFont::Medium), textColour(),
              text());
}

// The icon button.

IconButton::IconButton(Icon icon, const QString& help, Box box, QWidget* parent)
    : PaintedButton(parent)
    , m_icon(icon)
    , m_box(box)
{
    setFixedSize(kSide, kSide);
    setToolTip(help);
    // The button has no text, so screen readers depend on this name.
    setAccessibleName(help);
}

// Changes the drawing alone: the tooltip and accessible name stay as the constructor set them.
void IconButton::setShownIcon(Icon icon)
{
    m_icon = icon;
    update();
}

// No value means no fill. Hover is tested before the box kind, so even a plain button reports a
// fill while hovered.
std::optional<QColor> IconButton::fillColour() const
{
    if (hovered())
        return palette::kFill.in(*this);
    if (m_box == Box::plain)
        return std::nullopt;
    return palette::kCard.in(*this);
}

std::optional<QColor> IconButton::borderColour() const
{
    if (m_box == Box::plain)
        return std::nullopt;
    return palette::kLine.in(*this);
}

QColor IconButton::iconColour() const
{
    return (hovered() ? palette::kInk : palette::kInkSecondary).in(*this);
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double hover = hoverAmount();
    // A plain button's box fades in from clear; a bordered one from the card colour.
    QColor fill = palette::kFill.in(*this);
    if (m_box == Box::plain)
        fill.setAlphaF(float(hover));
    else
        fill = blend(palette::kCard.in(*this), fill, hover);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    const QRectF square(rect());
    painter.drawRoundedRect(square, kRadius, kRadius);
    if (const std::optional<QColor> border = borderColour()) {
        painter.setPen(QPen(*border, 1));
        painter.setBrush(Qt::NoBrush);
        // The radius shrinks by the same half pixel as the rectangle, which keeps the border's
        // corners concentric with the fill's.
        painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5,
                                kRadius - 0.5);
    }
    QRectF icon(0, 0, kIconSize, kIconSize);
    icon.moveCenter(square.center());
    const QColor colour = blend(palette::kInkSecondary.in(*this), palette::kInk.in(*this), hover);
    drawIcon(painter, m_icon, icon, colour, {}, appearanceOf(*this));
}

} // namespace quillon::ui
