/*
 * Paints the choice widgets by hand, asking the palette for colours at each paint instead of
 * storing them. An option card is a button assembled from child widgets: a radio dot, texts, an
 * optional badge and an optional example box, with the press effect installed on the whole.
 * Selection enters through the card's setSelected, which switches the border at once and passes
 * the value to the dot, whose spring then moves the drawn amount towards it. Hover and press run
 * through fades of their own, so plain flags hold the state and animated values hold what is
 * drawn.
 */
#include "ui/components/ChoiceControls.h"

#include "platform/Appearance.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Motion.h"
#include "ui/looks/Palette.h"
#include "ui/looks/PaletteText.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace quillon::ui {

namespace {

// A spring of response 0.25 s and damping fraction 0.7, as an ease with a slight overshoot over
// the time such a spring takes to settle.
constexpr std::chrono::milliseconds kSpringDuration{350};
// With 0.8 the OutBack curve peaks near 1.023, about 246 ms into the 350, and then settles back to
// 1. Whatever reads the animated value must accept amounts a little outside 0 to 1.
constexpr double kSpringOvershoot = 0.8;

constexpr double kTitleSize = 14;
constexpr double kDetailSize = 12.5;
constexpr double kExampleSize = 12;
constexpr double kExampleLineSpacing = 2;
constexpr int kExamplePadding = 10;
constexpr double kExampleRadius = 8;
constexpr double kExampleFillOpacity = 0.6;
constexpr double kBadgeSize = 10.5;
constexpr int kBadgePadding = 6;
constexpr int kBadgeHeight = 18;

// A corner radius of half the height turns the ends into semicircles: 12 for a chip 24 high. The
// painter is left with antialiasing on and its pen and brush changed, so callers set their own pen
// before drawing text.
void drawCapsule(QPainter& painter, const QRectF& rect, const QColor& fill,
                 std::optional<QColor> border)
{
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(rect, rect.height() / 2, rect.height() / 2);
    if (border) {
        // Stroked inside the capsule.
        const QRectF inside = rect.adjusted(0.5, 0.5, -0.5, -0.5);
        // The pen is centred on its path, so the half-unit inset keeps the stroke between 0 and 1
        // from the edge. On the edge itself its outer half would be clipped by the widget.
        painter.setPen(QPen(*border, 1));
        painter.setBrush(Qt::NoBrush);
        painter.drawRoundedRect(inside, inside.height() / 2, inside.height() / 2);
    }
}

class Chip : public QWidget
{
public:
    Chip(const QString& text, QWidget* parent)
        : QWidget(parent)
        , m_text(text)
    {
        // Measured with the same font() that paintEvent draws with, which hides QWidget::font().
        // The two must agree, or the text no longer fits the fixed width. A text 50 wide gives a
        // chip of 50 + 2 * 10 = 70.
        const int width = QFontMetrics(font()).horizontalAdvance(text);
        setFixedSize(width + 2 * ChipRow::kPadding, ChipRow::kHeight);
    }
    QFont font() const { return systemFont(ChipRow::kFontSize, QFont::Medium); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawCapsule(painter, QRectF(rect()), palette::kCard.in(*this), palette::kLine.in(*this));
        painter.setFont(font());
        painter.setPen(palette().color(QPalette::WindowText));
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, m_text);
    }

private:
    QString m_text;
};

class Badge : public QWidget
{
public:
    Badge(const QString& text, QWidget* parent)
        : QWidget(parent)
        , m_text(text)
    {
        const int width = QFontMetrics(font()).horizontalAdvance(text);
        setFixedSize(width + 2 * kBadgePadding, kBadgeHeight);
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QFont font() const { return systemFont(kBadgeSize, QFont::DemiBold); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        drawCapsule(painter, QRectF(rect()), palette::kFill.in(*this), std::nullopt);
        painter.setFont(font());
        painter.setPen(palette::kInkSecondary.in(*this));
        painter.drawText(QRectF(rect()), Qt::AlignCenter | Qt::TextSingleLine, m_text);
    }

private:
    QString m_text;
};

class ExampleBox : public QWidget
{
public:
    ExampleBox(const QString& text, QWidget* parent)
        : QWidget(parent)
    {
        setAttribute(Qt::WA_TransparentForMouseEvents);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(kExamplePadding, kExamplePadding, kExamplePadding,
                                   kExamplePadding);
        layout->addWidget(new PaletteText(text,
                                          {.size = kExampleSize,
                                           .lineSpacing = kExampleLineSpacing,
                                           .italic = true,
                                           .lines = TextStyle::Lines::wrapped},
                                          this));
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QColor fill = palette::kFill.in(*this);
        // Replaces the alpha of the palette colour instead of multiplying it, so the box is 60 %
        // opaque whatever alpha that colour has.
        fill.setAlphaF(float(kExampleFillOpacity));
        painter.setPen(Qt::NoPen);
        painter.setBrush(fill);
        painter.drawRoundedRect(QRectF(rect()), kExampleRadius, kExampleRadius);
    }
};

QPainterPath roundedShape(const QRectF& rect, double radius)
{
    QPainterPath path;
    path.addRoundedRect(rect, radius, radius);
    return path;
}

} // namespace

ChipRow::ChipRow(const QStringList& items, QWidget* parent)
    : QWidget(parent)
{
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    for (const QString& item : items)
        row->addWidget(new Chip(item, this), 0, Qt::AlignVCenter);
    // The row keeps the size its chips add up to and does not wrap: chips 70 and 50 wide make a
    // row of 70 + 6 + 50 = 126.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

// The radio dot.

RadioDot::RadioDot(bool selected, QWidget* parent)
    : QWidget(parent)
    , m_selected(selected)
    , m_amount(selected ? 1 : 0)
    , m_spring(new QVariantAnimation(this))
{
    setFixedSize(kSide, kSide);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    m_spring->setDuration(int(kSpringDuration.count()));
    QEasingCurve spring(QEasingCurve::OutBack);
    spring.setOvershoot(kSpringOvershoot);
    m_spring->setEasingCurve(spring);
    connect(m_spring, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_amount = value.toDouble();
        update();
    });
}

void RadioDot::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    // Stopped before either branch below: a spring still running would overwrite the amount that
    // the immediate branch sets.
    m_spring->stop();
    const double target = selected ? 1 : 0;
    if (platform::appearance().reduceMotion() || !isVisible()) {
        m_amount = target;
        update();
        return;
    }
    // Starts from the amount drawn now, so a reversal half way does not jump: a dot deselected at
    // 0.6 goes from 0.6 to 0.
    m_spring->setStartValue(m_amount);
    m_spring->setEndValue(target);
    m_spring->start();
}

double RadioDot::dotScale() const
{
    return blend(kUnselectedDotScale, 1.0, m_amount);
}

// The spring takes the amount slightly above 1 on selection and below 0 on deselection. Opacity is
// clamped, while dotScale passes the raw amount on.
double RadioDot::dotOpacity() const
{
    return std::clamp(m_amount, 0.0, 1.0);
}

// Follows the flag and not the animated amount, so the ring changes colour at once while the dot
// is still moving.
QColor RadioDot::ringColour() const
{
    return (m_selected ? palette::kInk : palette::kInkTertiary).in(*this);
}

void RadioDot::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // Half the pen width, 0.7, puts the ellipse between 0.7 and 14.3 of the 15, so the ring's
    // outer edge just meets the widget's.
    const double inset = kRingWidth / 2;
    painter.setPen(QPen(ringColour(), kRingWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    if (dotOpacity() <= 0)
        return;
    // The side is recomputed at each paint and the dot centred again, so it grows evenly around
    // 7.5. At full size it is 6 wide and spans 4.5 to 10.5.
    const double side = kDot * dotScale();
    QRectF dot(0, 0, side, side);
    dot.moveCenter(QRectF(rect()).center());
    painter.setOpacity(dotOpacity());
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::brand());
    painter.drawEllipse(dot);
}

// The press scale.

PressScale::PressScale(QAbstractButton& button)
    : QGraphicsEffect(&button)
    , m_press(new Fade(button, motion::kPress))
{
    // At rest the widget paints itself: an effect's indirection is not needed then, and a
    // widget under an effect lands in the wrong place when its window is rendered into an image.
    setEnabled(false);
    // The effect has to be enabled first, since a disabled one is bypassed and the press would not
    // be drawn scaled.
    connect(&button, &QAbstractButton::pressed, this, [this] {
        setEnabled(true);
        m_press->set(true);
        update();
    });
    // The effect stays enabled here because the way back to full size is still to be drawn. draw()
    // arranges the switch-off once the scale has returned to 1.
    connect(&button, &QAbstractButton::released, this, [this] {
        m_press->set(false);
        update();
    });
}

// Checks the state again because the call is queued: a new press may have arrived between the draw
// that asked for it and now, and that press needs the effect.
void PressScale::rest()
{
    if (!m_press->on() && scale() == 1.0)
        setEnabled(false);
}

double PressScale::scale() const
{
    return blend(1.0, kPressedScale, m_press->value());
}

void PressScale::draw(QPainter* painter)
{
    const double factor = scale();
    // A scale of 1 occurs at both ends of a press. Just after the press the fade is on and the
    // effect stays; after the release it is off and rest() is queued, so that the effect is not
    // disabled in the middle of its own drawing.
    if (factor == 1.0) {
        drawSource(painter);
        if (!m_press->on())
            QMetaObject::invokeMethod(this, &PressScale::rest, Qt::QueuedConnection);
        return;
    }
    QPoint offset;
    const QPixmap source = sourcePixmap(Qt::LogicalCoordinates, &offset);
    // The device-independent size keeps the centre in logical coordinates: on a display with ratio
    // 2, a card 300 wide has a pixmap of 600 pixels but bounds of 300.
    const QRectF bounds(offset, source.deviceIndependentSize());
    const QPointF centre = bounds.center();
    painter->save();
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    // Moving the centre to the origin and back makes it the fixed point of the scaling. At 0.98 a
    // card 300 by 100 draws in by 3 at the left and right and by 1 at the top and bottom.
    painter->translate(centre);
    painter->scale(factor, factor);
    painter->translate(-centre);
    painter->drawPixmap(offset, source);
    painter->restore();
}

// The option card.

OptionCard::OptionCard(OptionCardContent content, bool selected, QWidget* parent)
    : QAbstractButton(parent)
    , m_selected(selected)
    , m_hover(new Fade(*this, motion::kHover))
    , m_dot(new RadioDot(selected, this))
{
    setAttribute(Qt::WA_Hover);
    // The base class holds the title as the button's text, but paintEvent does not draw it; the
    // visible title is the PaletteText in the header.
    setText(content.title);
    setAccessibleName(content.title);
    setGraphicsEffect(new PressScale(*this));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
    column->setSpacing(kSpacing);
    auto* header = new QHBoxLayout;
    header->setSpacing(kHeaderSpacing);
    header->addWidget(m_dot);
    auto* title =
        new PaletteText(content.title, {.size = kTitleSize, .weight = QFont::DemiBold}, this);
    title->setAttribute(Qt::WA_TransparentForMouseEvents);
    header->addWidget(title);
    if (content.badge)
        header->addWidget(new Badge(*content.badge, this));
    header->addStretch(1);
    column->addLayout(header);

    m_detail = new PaletteText(
        content.detail,
        {.size = kDetailSize, .colour = palette::kInkSecondary, .lines = TextStyle::Lines::wrapped},
        this);
    m_detail->setAttribute(Qt::WA_TransparentForMouseEvents);
    column->addWidget(m_detail);
    // A flexible space with the stack's spacing on both sides (a layout's stretch has none): the
    // example box sits at the foot of the card however tall the row makes it.
    auto* flexible = new QWidget(this);
    flexible->setAttribute(Qt::WA_TransparentForMouseEvents);
    flexible->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Expanding);
    flexible->setMinimumHeight(0);
    // The zero minimum lets this widget collapse, and the column's spacing still applies on each
    // side, so detail and example stay at least 8 + 8 = 16 apart.
    column->addWidget(flexible, 1);
    if (content.example) {
        m_example = new ExampleBox(*content.example, this);
        column->addWidget(m_example);
    }
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void OptionCard::setSelected(bool selected)
{
    if (selected == m_selected)
        return;
    m_selected = selected;
    m_dot->setSelected(selected);
    update();
}

// Gives the border the card is heading for, without the fade: selection wins over hover, and a
// hovered card reports its full hover colour while paintEvent may still be blending towards it.
OptionCard::Border OptionCard::border() const
{
    if (m_selected)
        return {palette::kInk.in(*this), kSelectedBorder};
    if (m_hovered)
        return {palette::kInkTertiary.in(*this), kBorder};
    return {palette::kLine.in(*this), kBorder};
}

void OptionCard::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kCard.in(*this));
    painter.drawPath(roundedShape(shape, kRadius));
    // The hovered border fades in; the selected one is there at once.
    QColor colour = palette::kLine.in(*this);
    double width = kBorder;
    if (m_selected) {
        colour = palette::kInk.in(*this);
        width = kSelectedBorder;
    } else {
        colour = blend(colour, palette::kInkTertiary.in(*this), m_hover->value());
    }
    // The radius shrinks with the inset so the stroke's outer edge keeps the fill's corner.
    // Selected, the inset is 0.75 and the path's radius 13.25, which puts the outer edge at 14.
    const double inset = width / 2;
    painter.setPen(QPen(colour, width));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(roundedShape(shape.adjusted(inset, inset, -inset, -inset), kRadius - inset));
}

// Clicks in the cut-off corners do not count. The point (3, 3) is about 12.7 from the corner's
// centre at (12, 12) and misses; (4, 4), at about 11.3, hits.
bool OptionCard::hitButton(const QPoint& position) const
{
    return roundedShape(QRectF(rect()), kHitRadius).contains(QPointF(position));
}

void OptionCard::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    m_hover->set(true);
    QAbstractButton::enterEvent(event);
}

void OptionCard::leaveEvent(QEvent* event)
{
    m_hovered = false;
    m_hover->set(false);
    QAbstractButton::leaveEvent(event);
}

} // namespace quillon::ui
