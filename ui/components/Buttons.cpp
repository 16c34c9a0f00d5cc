/*
 * Paints the program's buttons and its switch by hand, turning pointer, key and press events into
 * fades that the painting reads. The painted buttons share one base: its event handlers drive a
 * press fade and a hover fade, and their paint events blend opacity, colour or scale by the
 * current values. Size hints and painting measure the text with the same fonts and metrics, so a
 * change to one side needs the same change on the other. The public opacity and colour getters
 * give the state the flags lead to, while the painting may still be on its way there. The switch,
 * the bare glyph and the text link stand outside that base and keep their own state.
 */
#include "ui/components/Buttons.h"

#include "ui/components/Spinner.h"
#include "ui/looks/FittedFont.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Motion.h"

#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QtMath>

#include <algorithm>

namespace quillon::ui {

namespace {

// The padding counts for one side only, the height for the whole button. With no icon, a text 60
// wide in the regular ink makes a button of 60 + 2 * 18 = 96 by 36.
struct InkMetrics
{
    double fontSize;
    double padding;
    double height;
};

constexpr InkMetrics kRegularInk{13.5, 18, 36};
constexpr InkMetrics kSmallInk{12.5, 14, 30};
constexpr double kSoftFontSize = 13;

// Shared by trackColour() and the painting, so both start from the same off colour. The opacity
// replaces whatever alpha the palette colour had.
QColor offTrack(const QWidget& toggle)
{
    QColor track = palette::kInkTertiary.in(toggle);
    track.setAlphaF(float(InkToggle::kOffTrackOpacity));
    return track;
}

const InkMetrics& inkMetrics(InkButton::Size size)
{
    return size == InkButton::Size::small ? kSmallInk : kRegularInk;
}

// The room the label icon adds to the text: the icon and its spacing.
double iconRoom(const std::optional<LabelIcon>& icon)
{
    return icon ? icon->size + icon->spacing : 0;
}

} // namespace

// Shared by the painted buttons.

PaintedButton::PaintedButton(QWidget* parent, std::chrono::milliseconds hoverPace)
    : QAbstractButton(parent)
    , m_press(new Fade(*this, motion::kPress))
    , m_hover(new Fade(*this, hoverPace))
{
    setAttribute(Qt::WA_Hover);
    // Qt also emits released when a held pointer slides off the hit area, and pressed when it
    // comes back, so the press look follows the pointer without further code here.
    connect(this, &QAbstractButton::pressed, this, [this] { m_press->set(true); });
    connect(this, &QAbstractButton::released, this, [this] { m_press->set(false); });
}

double PaintedButton::scale() const
{
    // Runs from 1.0 at rest to m_pressedScale when fully pressed, so a scale given by a view takes
    // effect at the next painting.
    return blend(1.0, m_pressedScale, m_press->value());
}

double PaintedButton::pressAmount() const
{
    return m_press->value();
}

double PaintedButton::hoverAmount() const
{
    return m_hover->value();
}

// A button that tracks the pointer is hovered only over its shape (its hit area), which may be
// smaller than its widget; any other is hovered across its whole widget.
void PaintedButton::enterEvent(QEnterEvent* event)
{
    // Entering the widget is not enough for a tracking button: the pointer may still be in the
    // room around the shape, and the later moves then decide.
    setHovered(!hasMouseTracking() || hitButton(event->position().toPoint()));
    QAbstractButton::enterEvent(event);
}

void PaintedButton::mouseMoveEvent(QMouseEvent* event)
{
    // Without tracking, Qt sends moves only while a mouse button is held. Testing the shape then
    // would end the hover of a button that counts as hovered across its whole widget.
    if (hasMouseTracking())
        setHovered(hitButton(event->position().toPoint()));
    QAbstractButton::mouseMoveEvent(event);
}

void PaintedButton::leaveEvent(QEvent* event)
{
    setHovered(false);
    QAbstractButton::leaveEvent(event);
}

void PaintedButton::setHovered(bool hovered)
{
    // Moves over a tracking button come in a stream; this lets only a real change reach the fade.
    if (hovered == m_hovered)
        return;
    m_hovered = hovered;
    m_hover->set(hovered);
}

void PaintedButton::keyPressEvent(QKeyEvent* event)
{
    const bool returnKey = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    // The Enter key of the number pad carries the keypad modifier, so that one is masked out
    // before the test. Any other modifier, such as Ctrl or Shift, leaves the key to the base
    // class.
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    // Auto-repeat is refused so that holding the key down clicks once, not again and again.
    if (m_clickKeys == ClickKeys::spaceAndReturn && returnKey && plain && !event->isAutoRepeat()) {
        click();
        return;
    }
    QAbstractButton::keyPressEvent(event);
}

void PaintedButton::setDisabledOpacity(double opacity)
{
    m_disabledOpacity = opacity;
    update();
}

void PaintedButton::setLabelIcon(std::optional<LabelIcon> icon)
{
    m_labelIcon = std::move(icon);
    // drawLabel() reads m_spinnerTurn without a check whenever the mark is a spinner, so the turn
    // has to exist before such a label is painted. It is made once and kept for later spinner
    // labels, even if the icon changes in between.
    if (m_labelIcon && m_labelIcon->mark == LabelIcon::Mark::spinner && !m_spinnerTurn)
        m_spinnerTurn = new Turn(*this, spinner::kRound);
    // The icon is part of the size hint of the buttons that draw it, so the layout must ask again;
    // a repaint alone would squeeze the new label into the old size.
    updateGeometry();
    update();
}

// With a text 60 wide, an icon of 12 and its spacing of 6, a padding of 14 and a height of 32, the
// result is 60 + 18 + 28 = 106 by 32.
QSize PaintedButton::labelSize(const QFont& font, double padding, double height) const
{
    const double width = QFontMetrics(font).horizontalAdvance(text()) + iconRoom(m_labelIcon);
    return {qRound(width + 2 * padding), qRound(height)};
}

void PaintedButton::drawLabel(QPainter& painter, const QRectF& rect, const QFont& font,
                              const QColor& colour) const
{
    painter.setFont(font);
    painter.setPen(colour);
    if (!m_labelIcon) {
        painter.drawText(rect, Qt::AlignCenter | Qt::TextSingleLine, text());
        return;
    }
    const double textWidth = QFontMetricsF(font).horizontalAdvance(text());
    // Text, spacing and icon are centred as one block. In a rect from 0 to 100, with a text 40
    // wide, an icon of 12 and a spacing of 6, the block is 58 wide and starts at 50 - 29 = 21. A
    // leading icon sits at 21 with the text at 39; a trailing one has the text at 21 and the icon
    // at 21 + 40 + 6 = 67.
    const double left = rect.center().x() - (textWidth + iconRoom(m_labelIcon)) / 2;
    const bool leading = m_labelIcon->side == LabelIcon::Side::leading;
    const double textLeft = leading ? left + iconRoom(m_labelIcon) : left;
    const double iconLeft = leading ? left : left + textWidth + m_labelIcon->spacing;
    // Placed from the leading edge, the icon before or after the text as they read.
    const QRectF whole(this->rect());
    // The text's rect is exactly as wide as its measured advance, so clipping is turned off:
    // glyphs that reach past their advance would otherwise lose an edge.
    painter.drawText(
        visualRect(*this, whole, QRectF(textLeft, rect.top(), textWidth, rect.height())),
        Qt::AlignCenter | Qt::TextSingleLine | Qt::TextDontClip, text());
    const QRectF square = visualRect(*this, whole,
                                     QRectF(iconLeft, rect.center().y() - m_labelIcon->size / 2,
                                            m_labelIcon->size, m_labelIcon->size));
    QColor iconColour = m_labelIcon->colour ? m_labelIcon->colour->in(*this) : colour;
    // Multiplied, not set, so that a colour that is already translucent keeps its share.
    iconColour.setAlphaF(iconColour.alphaF() * float(m_labelIcon->opacity));
    if (m_labelIcon->mark == LabelIcon::Mark::spinner) {
        paintSpinner(painter, square, iconColour, m_spinnerTurn->value());
        return;
    }
    drawIcon(painter, m_labelIcon->icon, square, iconColour, {.weight = m_labelIcon->weight},
             appearanceOf(*this));
}

void PaintedButton::applyPressScale(QPainter& painter) const
{
    // Moves the origin to the centre, scales, and moves it back, so the button shrinks evenly
    // towards its middle. It must come before the drawing it is meant to affect.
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

QColor InkToggle::trackColour() const
{
    // Goes by the checked state alone and switches at once; the painted track fades between the
    // same two colours.
    return isChecked() ? palette::kInk.in(*this) : offTrack(*this);
}

// Qt calls this for setChecked(), but not for a change made within click(). That is why
// nextCheckState() sets the fade as well: without both, either a change from code or one by the
// user would leave the knob behind.
void InkToggle::checkStateSet()
{
    QAbstractButton::checkStateSet();
    m_on->set(isChecked());
}

void InkToggle::nextCheckState()
{
    // The base class flips the state here, so isChecked() must be read after this call.
    QAbstractButton::nextCheckState();
    m_on->set(isChecked());
}

void InkToggle::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(InkButton::kDisabledOpacity);
    // Half a pixel in on each side, the one-pixel outline lies wholly inside the widget and is not
    // cut at its edges.
    const QRectF track = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    const double on = m_on->value();
    painter.setPen(QPen(palette::kLine.in(*this), 1));
    painter.setBrush(blend(offTrack(*this), palette::kInk.in(*this), on));
    painter.drawRoundedRect(track, track.height() / 2, track.height() / 2);
    // The knob is 15 - 2 * 2 = 11 across, and its left edge travels from 2 when off to 26 - 2 - 11
    // = 13 when on, which leaves the same inset at both ends.
    const double knob = kTrackHeight - 2 * kKnobInset;
    const double x = blend(kKnobInset, kTrackWidth - kKnobInset - knob, on);
    painter.setPen(QPen(palette::kLine.in(*this), 0.5));
    painter.setBrush(palette::kCard.in(*this));
    // Off at the leading end, on at the trailing one.
    painter.drawEllipse(visualRect(*this, QRectF(rect()), QRectF(x, kKnobInset, knob, knob)));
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
    return labelSize(labelFont(), metrics.padding, metrics.height);
}

// Disabled wins over pressed, and an opacity given by the view wins over the class's own.
double InkButton::opacity() const
{
    if (!isEnabled())
        return disabledOpacity(kDisabledOpacity);
    return isDown() ? kPressedOpacity : 1.0;
}

void InkButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? blend(1.0, kPressedOpacity, pressAmount())
                                : disabledOpacity(kDisabledOpacity));
    // A button may be disabled while its press fade still runs, for instance by its own action; it
    // is then drawn at full size at once.
    if (isEnabled())
        applyPressScale(painter);
    const QRectF capsule(rect());
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kInk.in(*this));
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    drawLabel(painter, capsule, labelFont(), palette::kCanvas.in(*this));
}

// The brand button.

BrandButton::Metrics BrandButton::metrics(Size size)
{
    switch (size) {
    case Size::small:
        return {12, 12.5, 28, 5};
    case Size::regular:
        return {14, 13, 32, 5};
    case Size::large:
        return {22, 15, 44, 7};
    }
    return {14, 13, 32, 5};
}

BrandButton::BrandButton(const QString& text, Size size, Width width, Glyph glyph, QWidget* parent)
    : PaintedButton(parent, kHoverPace)
    , m_size(size)
    , m_width(width)
    , m_glyph(glyph)
{
    setText(text);
    setSizePolicy(width == Width::full ? QSizePolicy::Expanding : QSizePolicy::Fixed,
                  QSizePolicy::Fixed);
    // Its glow grows only while the pointer is over the capsule, not the room around it.
    setMouseTracking(true);
}

namespace {

// A label may shrink to this share of its size before it is cut.
constexpr double kLabelLeastScale = 0.8;

// The sparkle: a four-pointed star, drawn as a path where the desktop's symbol set has none.
QPainterPath sparkleShape(const QRectF& box)
{
    // Four curves join the tips at the top, right, bottom and left. Their control points lie near
    // the centre and pull the sides inwards: in a box of 10 the tips are 5 from the centre and the
    // control points 1.1 along each axis. A larger waist gives a fatter star.
    const QPointF c = box.center();
    const double r = box.width() / 2;
    const double waist = r * 0.22;
    QPainterPath star(QPointF(c.x(), c.y() - r));
    star.quadTo(QPointF(c.x() + waist, c.y() - waist), QPointF(c.x() + r, c.y()));
    star.quadTo(QPointF(c.x() + waist, c.y() + waist), QPointF(c.x(), c.y() + r));
    star.quadTo(QPointF(c.x() - waist, c.y() + waist), QPointF(c.x() - r, c.y()));
    star.quadTo(QPointF(c.x() - waist, c.y() - waist), QPointF(c.x(), c.y() - r));
    return star;
}

} // namespace

// Includes the glow's room on all four sides: the large size is 44 + 2 * 12 = 68 high. The sparkle
// adds 0.82 of the font size plus its spacing, for large 12.3 + 7 = 19.3, and paintEvent() must
// reserve the same amount. The width is rounded up so that the label gets no less than it
// measured.
QSize BrandButton::sizeHint() const
{
    const Metrics size = metrics(m_size);
    const QFont font = systemFont(size.fontSize, QFont::DemiBold);
    double width = QFontMetricsF(font).horizontalAdvance(text()) + 2 * size.padding;
    if (m_glyph == Glyph::sparkle)
        width += 0.82 * size.fontSize + size.glyphSpacing;
    return {qCeil(width) + 2 * kGlowMargin, qRound(size.height) + 2 * kGlowMargin};
}

QSize BrandButton::minimumSizeHint() const
{
    // A full-width button may be squeezed to any width, and its label then shrinks or is cut in
    // paintEvent(). A natural one refuses to go below its text.
    return m_width == Width::full ? QSize(0, sizeHint().height()) : sizeHint();
}

double BrandButton::opacity() const
{
    if (!isEnabled())
        return kDisabledOpacity;
    return isDown() ? kPressedOpacity : 1.0;
}

QRectF BrandButton::capsule() const
{
    // Sizing, painting and hit testing all rely on this margin. A widget of 124 by 56 holds a
    // capsule of 100 by 32 at (12, 12).
    return QRectF(rect()).adjusted(kGlowMargin, kGlowMargin, -kGlowMargin, -kGlowMargin);
}

bool inCapsule(const QRectF& shape, const QPoint& position)
{
    QPainterPath outline;
    outline.addRoundedRect(shape, shape.height() / 2, shape.height() / 2);
    // A mouse position names a whole pixel; the half added tests that pixel's middle instead of
    // its top-left corner.
    return outline.contains(QPointF(position) + QPointF(0.5, 0.5));
}

bool BrandButton::hitButton(const QPoint& position) const
{
    // QAbstractButton asks this for presses, and the base class's hover handling asks it too,
    // since this button tracks the mouse.
    return inCapsule(capsule(), position);
}

void BrandButton::paintGlow(QPainter& painter, const QRectF& shape) const
{
    // The shadow in the brand colour: a few widening, fading copies of the capsule, from the
    // resting glow to the hovered one.
    const double hovered = isEnabled() ? hoverAmount() : 0;
    const double strength = blend(0.18, 0.45, hovered);
    const double radius = blend(4, 10, hovered);
    const double drop = blend(1, 2, hovered);
    constexpr int kRings = 6;
    QColor glow = palette::brand();
    painter.setPen(Qt::NoPen);
    for (int ring = kRings; ring >= 1; --ring) {
        // Each copy is spread / 2 larger on every side and moved down by the drop. Fully hovered,
        // the widest one reaches 5 + 2 = 7 below the capsule, inside the margin of 12; a larger
        // radius or drop must still fit there.
        const double spread = radius * ring / kRings;
        // Each copy has a sixth of the strength, 0.03 at rest and 0.075 when hovered. They add up
        // where they overlap, so the glow is densest by the capsule and thins out to a single copy
        // at the rim.
        glow.setAlphaF(strength / kRings);
        painter.setBrush(glow);
        const QRectF grown =
            shape.adjusted(-spread / 2, -spread / 2 + drop, spread / 2, spread / 2 + drop);
        painter.drawRoundedRect(grown, grown.height() / 2, grown.height() / 2);
    }
}

void BrandButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? blend(1.0, kPressedOpacity, pressAmount()) : kDisabledOpacity);
    if (isEnabled())
        applyPressScale(painter);
    const QRectF shape = capsule();
    const double round = shape.height() / 2;
    // The glow goes first, because its copies also cover the capsule's own area and would tint the
    // fill if drawn later.
    paintGlow(painter, shape);

    // From the top-leading corner to the bottom-trailing one.
    const bool rightToLeft = layoutDirection() == Qt::RightToLeft;
    QLinearGradient fill(rightToLeft ? shape.topRight() : shape.topLeft(),
                         rightToLeft ? shape.bottomLeft() : shape.bottomRight());
    fill.setStops(palette::brandGradient());
    painter.setBrush(fill);
    painter.drawRoundedRect(shape, round, round);
    // This gradient ends at the capsule's middle. Below it Qt carries on the last stop, which is
    // clear, so filling the whole capsule lightens only its upper half.
    QLinearGradient gloss(shape.topLeft(), QPointF(shape.left(), shape.center().y()));
    gloss.setColorAt(0, QColor(255, 255, 255, int(0.22 * 255)));
    gloss.setColorAt(1, QColor(255, 255, 255, 0));
    painter.setBrush(gloss);
    painter.drawRoundedRect(shape, round, round);
    painter.setPen(QPen(QColor(255, 255, 255, int(0.18 * 255)), 0.5));
    painter.setBrush(Qt::NoBrush);
    // Inset by half the pen's width, so the rim's outer edge meets the edge of the capsule.
    painter.drawRoundedRect(shape.adjusted(0.25, 0.25, -0.25, -0.25), round, round);

    const Metrics size = metrics(m_size);
    // What is left for the text between the paddings and beside the sparkle. A regular capsule 120
    // wide with a sparkle leaves 120 - 28 - (10.66 + 5) = 76.34.
    const double room = shape.width() - 2 * size.padding -
                        (m_glyph == Glyph::sparkle ? 0.82 * size.fontSize + size.glyphSpacing : 0);
    // The font is fitted first and the text cut after, with the metrics of the fitted font, so the
    // ellipsis appears only when shrinking was not enough.
    const QFont font =
        fittedFont(systemFont(size.fontSize, QFont::DemiBold), text(), room, kLabelLeastScale);
    const QFontMetricsF fontMetrics(font);
    const QString shown = fontMetrics.elidedText(text(), Qt::ElideRight, room);
    // Measured from the text as shown, not the full one, so that a cut label is still centred. The
    // sparkle keeps its unshrunk size.
    double contentWidth = fontMetrics.horizontalAdvance(shown);
    const double glyph = 0.82 * size.fontSize;
    if (m_glyph == Glyph::sparkle)
        contentWidth += glyph + size.glyphSpacing;
    // The sparkle and then the label, from the leading edge of the content centred in the
    // capsule.
    const QRectF whole(rect());
    double x = shape.center().x() - contentWidth / 2;
    if (m_glyph == Glyph::sparkle) {
        // The rim's pen and empty brush are still set here; with them the star would be a bare
        // outline.
        painter.setPen(Qt::NoPen);
        painter.setBrush(Qt::white);
        painter.drawPath(sparkleShape(
            visualRect(*this, whole, QRectF(x, shape.center().y() - glyph / 2, glyph, glyph))));
        x += glyph + size.glyphSpacing;
    }
    paintInDirectionOf(painter, *this);
    painter.setFont(font);
    painter.setPen(Qt::white);
    // x already places the content, so the text is aligned to the leading edge, and its rect runs
    // on to the end of the capsule for slack. Centring it in that rect would move it away from the
    // sparkle.
    painter.drawText(
        visualRect(*this, whole, QRectF(x, shape.top(), shape.right() - x, shape.height())),
        visualAlignment(*this, Qt::AlignLeading | Qt::AlignVCenter) | Qt::TextSingleLine, shown);
}

// The hero button.

HeroButton::HeroButton(const QString& text, QWidget* parent)
    : PaintedButton(parent)
{
    setText(text);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QSize HeroButton::sizeHint() const
{
    return labelSize(systemFont(kFontSize, QFont::DemiBold), kPadding, kHeight);
}

double HeroButton::opacity() const
{
    // There is no disabled look: this button is painted the same whether enabled or not.
    return isDown() ? kPressedOpacity : 1.0;
}

bool HeroButton::hitButton(const QPoint& position) const
{
    // The capsule fills the widget, so only the corners outside its round ends refuse clicks.
    return inCapsule(QRectF(rect()), position);
}

void HeroButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(blend(1.0, kPressedOpacity, pressAmount()));
    applyPressScale(painter);
    const QRectF capsule(rect());
    painter.setPen(Qt::NoPen);
    // Fixed colours, not palette ones, so this button looks the same in both appearances.
    painter.setBrush(kIvory);
    painter.drawRoundedRect(capsule, capsule.height() / 2, capsule.height() / 2);
    drawLabel(painter, capsule, systemFont(kFontSize, QFont::DemiBold), kText);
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
    return labelSize(systemFont(kSoftFontSize, QFont::Medium), kPadding, kHeight);
}

double SoftButton::fillOpacity() const
{
    // The end the hover leads to, by the flag alone; paintEvent() fades towards it and holds a
    // disabled button at the resting fill.
    return hovered() ? 1.0 : kRestFillOpacity;
}

double SoftButton::opacity() const
{
    if (!isEnabled())
        return disabledOpacity(kDisabledOpacity);
    return isDown() ? kPressedOpacity : 1.0;
}

QColor SoftButton::textColour() const
{
    // The role changes only the text's colour; fill, size and behaviour stay the same.
    return m_role == Role::destructive ? palette::brand() : palette::kInk.in(*this);
}

void SoftButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setOpacity(isEnabled() ? blend(1.0, kPressedOpacity, pressAmount())
                                : disabledOpacity(kDisabledOpacity));
    if (isEnabled())
        applyPressScale(painter);
    QColor fill = palette::kFill.in(*this);
    // Replaces the palette colour's own alpha, so the fill goes from 0.75 at rest to fully opaque
    // under the pointer.
    fill.setAlphaF(float(blend(kRestFillOpacity, 1.0, isEnabled() ? hoverAmount() : 0)));
    painter.setPen(Qt::NoPen);
    painter.setBrush(fill);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
    drawLabel(painter, QRectF(rect()), systemFont(kSoftFontSize, QFont::Medium), textColour());
}

// The icon button.

IconButton::IconButton(Icon icon, const QString& help, Box box, QWidget* parent)
    : PaintedButton(parent)
    , m_icon(icon)
    , m_box(box)
{
    // The size is fixed, so a new icon needs only a repaint and never a new layout.
    setFixedSize(kSide, kSide);
    setToolTip(help);
    setAccessibleName(help);
}

void IconButton::setShownIcon(Icon icon)
{
    m_icon = icon;
    update();
}

std::optional<QColor> IconButton::fillColour() const
{
    // Hover is tested before the box kind, because a plain button shows its box too while the
    // pointer is over it.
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

GlyphButton::GlyphButton(Icon icon, const QString& help, Look look, QWidget* parent)
    : QAbstractButton(parent)
    , m_icon(icon)
    , m_look(look)
{
    // The square may be larger than the icon, which is centred in it; the whole square takes
    // clicks.
    setFixedSize(m_look.side, m_look.side);
    setToolTip(help);
    setAccessibleName(help);
}

QColor GlyphButton::glyphColour() const
{
    // Checks that there is a hover ink before the next line reads it; a look without one keeps its
    // normal ink.
    const bool inked = m_look.hoverInk && m_hovered;
    return (inked ? *m_look.hoverInk : m_look.ink).in(*this);
}

void GlyphButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    // The colour changes at once with the flag, so entering and leaving each have to ask for a
    // repaint.
    update();
    QAbstractButton::enterEvent(event);
}

void GlyphButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

void GlyphButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QRectF icon(0, 0, m_look.iconSize, m_look.iconSize);
    icon.moveCenter(QRectF(rect()).center());
    drawIcon(painter, m_icon, icon, glyphColour(), {.weight = m_look.weight},
             appearanceOf(*this));
}

void IconButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled())
        painter.setOpacity(kDisabledOpacity);
    // A disabled button is drawn as if the pointer were away. Fill and icon follow this one value,
    // so they change together.
    const double hover = isEnabled() ? hoverAmount() : 0;
    // A plain button's box fades in from clear; a bordered one from the card colour.
    QColor fill = palette::kFill.in(*this);
    // Without a border, the alpha is the hover itself: 0 is clear and 1 the full fill. The
    // bordered box mixes two colours instead and stays filled throughout.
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
        // The outline's path runs half a pixel inside the edge, so its radius is 8 - 0.5 = 7.5,
        // which keeps its corners parallel to those of the fill.
        painter.drawRoundedRect(square.adjusted(0.5, 0.5, -0.5, -0.5), kRadius - 0.5,
                                kRadius - 0.5);
    }
    QRectF icon(0, 0, kIconSize, kIconSize);
    icon.moveCenter(square.center());
    const QColor colour = blend(palette::kInkSecondary.in(*this), palette::kInk.in(*this), hover);
    drawIcon(painter, m_icon, icon, colour, {}, appearanceOf(*this));
}

PlainTextButton::PlainTextButton(const QString& text, double size, QFont::Weight weight,
                                 DynamicColor colour, QWidget* parent)
    : QAbstractButton(parent)
    , m_colour(colour)
{
    setText(text);
    setAccessibleName(text);
    // The font is kept in the widget, so sizeHint() and paintEvent() both read it from font() and
    // cannot disagree.
    setFont(systemFont(size, weight));
    setCursor(Qt::PointingHandCursor);
}

QSize PlainTextButton::sizeHint() const
{
    // The text alone, with no padding, so the clickable area is as tight as the words unless the
    // layout gives more.
    return QFontMetrics(font()).size(0, text());
}

void PlainTextButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setFont(font());
    painter.setPen(textColour());
    // Where the layout gives more room than the text needs, the text stays at the leading edge and
    // is centred in height.
    painter.drawText(rect(), Qt::AlignLeading | Qt::AlignVCenter, text());
}

} // namespace quillon::ui
