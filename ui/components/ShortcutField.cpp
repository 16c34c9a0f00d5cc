/*
 * Shows the current shortcut of one kind on a button and lets the user record another or go back
 * to the default. The field stores no shortcut itself: clicks call begin, stop or reset on the
 * ShortcutCapture it was given, and refresh reads the state back whenever the capture or the
 * shortcuts report a change. refresh passes the text to ShortcutKeyButton, whose font, size, blink
 * and colours depend on whether it is capturing. The capture must outlive the field, whose
 * destructor still calls it.
 */
#include "ui/components/ShortcutField.h"

#include "platform/Appearance.h"
#include "services/L.h"
#include "ui/components/ChoiceControls.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Motion.h"
#include "ui/looks/Palette.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPainter>
#include <QVariantAnimation>

#include <cmath>

namespace quillon::ui {

namespace {

using input::ShortcutKind;

constexpr ShortcutFieldMetrics kRegular{.padding = 14,
                                        .minimumWidth = 112,
                                        .minimumHeight = 34,
                                        .radius = 9,
                                        .activeFontSize = 13,
                                        .shortcutFontSize = 14,
                                        .resetSide = 26,
                                        .resetIconSize = 14};
constexpr ShortcutFieldMetrics kLarge{.padding = 16,
                                      .minimumWidth = 128,
                                      .minimumHeight = 40,
                                      .radius = 10,
                                      .activeFontSize = 14,
                                      .shortcutFontSize = 17,
                                      .resetSide = 30,
                                      .resetIconSize = 15};
// One phase of the dot's blink, from full to dimmed or back.
constexpr int kBlinkPhaseMs = 600;

// The reset button: the bare icon, no box.
class ResetButton : public QAbstractButton
{
public:
    ResetButton(const ShortcutFieldMetrics& metrics, QWidget* parent)
        : QAbstractButton(parent)
        , m_iconSize(metrics.resetIconSize)
    {
        // The whole square takes clicks: 26 a side around an icon of 14 in the regular size.
        setFixedSize(metrics.resetSide, metrics.resetSide);
        setToolTip(L("main.key.reset"));
        setAccessibleName(L("main.key.reset"));
        setCursor(Qt::PointingHandCursor);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QRectF icon(0, 0, m_iconSize, m_iconSize);
        icon.moveCenter(QRectF(rect()).center());
        drawIcon(painter, Icon::reset, icon, palette::kInkSecondary.in(*this), {},
                 appearanceOf(*this));
    }

private:
    double m_iconSize;
};

} // namespace

// The key button.

ShortcutKeyButton::ShortcutKeyButton(const ShortcutFieldMetrics& metrics, QWidget* parent)
    : QAbstractButton(parent)
    , m_metrics(metrics)
    , m_hover(new Fade(*this, motion::kHover))
    , m_activeLook(new Fade(*this, motion::kFocus))
    , m_blink(new QVariantAnimation(this))
{
    setAttribute(Qt::WA_Hover);
    // With a fixed policy the layout gives the button exactly its sizeHint, so a change of text or
    // state has to go through updateGeometry to be seen.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setToolTip(L("main.key.hint"));
    setGraphicsEffect(new PressScale(*this));
    m_blink->setDuration(kBlinkPhaseMs);
    m_blink->setEasingCurve(QEasingCurve::InOutQuad);
    m_blink->setStartValue(1.0);
    m_blink->setEndValue(kDotDimmed);
    connect(m_blink, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
        m_dotOpacity = value.toDouble();
        update();
    });
    // Back and forth for as long as the capture runs.
    connect(m_blink, &QVariantAnimation::finished, this, [this] {
        // One run takes the dot from 1.0 to kDotDimmed in 600 ms, and the next, started backward
        // from the end value, takes it back: 1.2 s for a full blink. Stopping a run part way emits
        // no finished signal, which is how setActive breaks the chain.
        m_blink->setDirection(m_blink->direction() == QAbstractAnimation::Forward
                                  ? QAbstractAnimation::Backward
                                  : QAbstractAnimation::Forward);
        m_blink->start();
    });
}

void ShortcutKeyButton::setActive(bool active)
{
    // Refreshes during a capture come here with active unchanged; the guard keeps them from
    // restarting the blink and the fade. The layout and the painting are still updated below, as
    // the text may be new.
    if (active != m_active) {
        m_active = active;
        m_activeLook->set(active);
        m_blink->stop();
        // The last blink may have stopped on its way back, so direction and opacity are reset for
        // the next capture to begin with a full dot. With reduced motion the dot simply stays at
        // 1.
        m_blink->setDirection(QAbstractAnimation::Forward);
        m_dotOpacity = 1;
        if (active && !platform::appearance().reduceMotion())
            m_blink->start();
    }
    updateGeometry();
    update();
}

void ShortcutKeyButton::showCapture(const QString& live)
{
    // Before any key is held there is nothing live to show, and the prompt stands in. paintEvent
    // knows the prompt by this same string.
    m_text = live.isEmpty() ? L("main.key.press") : live;
    setAccessibleName(m_text);
    setActive(true);
}

void ShortcutKeyButton::showShortcut(const QString& displayText)
{
    m_text = displayText;
    setAccessibleName(m_text);
    setActive(false);
}

// Used by both sizeHint and paintEvent, so the text is measured and drawn in the same font. It
// follows m_active at once and does not wait for the fade.
QFont ShortcutKeyButton::textFont() const
{
    // The system has no rounded design: the shortcut is the plain system font, semibold.
    return m_active ? systemFont(m_metrics.activeFontSize, QFont::Medium)
                    : systemFont(m_metrics.shortcutFontSize, QFont::DemiBold);
}

QSize ShortcutKeyButton::sizeHint() const
{
    const QFontMetricsF text(textFont());
    double content = text.horizontalAdvance(m_text);
    if (m_active)
        content += kDot + kSpacing;
    // In the regular size a text 60 wide needs 60 + 28 = 88 and gets the minimum of 112, while one
    // 100 wide gets 128. Rounding up keeps a fraction of the text from being lost.
    const int width = qMax(m_metrics.minimumWidth, int(std::ceil(content + 2 * m_metrics.padding)));
    const int height = qMax(m_metrics.minimumHeight, int(std::ceil(text.height())));
    return {width, height};
}

void ShortcutKeyButton::enterEvent(QEnterEvent* event)
{
    m_hover->set(true);
    QAbstractButton::enterEvent(event);
}

void ShortcutKeyButton::leaveEvent(QEvent* event)
{
    m_hover->set(false);
    QAbstractButton::leaveEvent(event);
}

void ShortcutKeyButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QRectF shape(rect());
    const double radius = m_metrics.radius;
    const double active = m_activeLook->value();

    QColor rest = palette::kCanvas.in(*this);
    QColor hovered = palette::kFill.in(*this);
    hovered.setAlphaF(float(kHoverFillOpacity));
    // The hover is mixed into the resting fill first and the capture's tint into the outcome, so
    // both fades can run at the same time.
    rest = blend(rest, hovered, m_hover->value());
    QColor capturing = palette::brand();
    capturing.setAlphaF(float(kActiveFillOpacity));
    painter.setPen(Qt::NoPen);
    painter.setBrush(blend(rest, capturing, active));
    painter.drawRoundedRect(shape, radius, radius);

    const double width = blend(kBorder, kActiveBorder, active);
    // A pen is centred on its path, so the path moves in by half the border's width to keep all of
    // it inside the widget. The corner radius shrinks by the same amount: a border 2 wide on a
    // radius of 9 is drawn with 8, and its outer edge still has 9.
    const double inset = width / 2;
    painter.setPen(QPen(blend(palette::kLine.in(*this), palette::brand(), active), width));
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(shape.adjusted(inset, inset, -inset, -inset), radius - inset,
                            radius - inset);

    if (!m_active) {
        // The key's edge along the bottom. Qt shrinks a corner only to half of each side apart,
        // which would taper the thin bar along its first and last points: round ends instead.
        const QRectF bar(kBarInset, shape.height() - kBarHeight, shape.width() - 2 * kBarInset,
                         kBarHeight);
        const double barRadius = qMin(radius, kBarHeight / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kLine.in(*this));
        painter.drawRoundedRect(bar, barRadius, barRadius);
    }

    const QFont font = textFont();
    const double textWidth = QFontMetricsF(font).horizontalAdvance(m_text);
    // The capture dot and then the text, from the leading edge of the content centred.
    const QRectF whole(rect());
    double x = shape.center().x() - textWidth / 2;
    if (m_active) {
        // The dot, the gap and the text are centred as one group; x is then moved past the dot and
        // the gap to where the text begins.
        x = shape.center().x() - (kDot + kSpacing + textWidth) / 2;
        const QRectF dot =
            visualRect(*this, whole, QRectF(x, shape.center().y() - kDot / 2, kDot, kDot));
        painter.save();
        // Multiplied into the painter's opacity rather than set over it, and restored afterwards
        // so that the text does not blink with the dot.
        painter.setOpacity(painter.opacity() * m_dotOpacity);
        painter.setBrush(palette::brand());
        painter.drawEllipse(dot);
        painter.restore();
        x += kDot + kSpacing;
    }
    const bool placeholder = m_active && m_text == L("main.key.press");
    painter.setFont(font);
    painter.setPen((placeholder ? palette::kInkSecondary : palette::kInk).in(*this));
    paintInDirectionOf(painter, *this);
    painter.drawText(
        visualRect(*this, whole, QRectF(x, 0, textWidth + 1, shape.height())),
        visualAlignment(*this, Qt::AlignLeading | Qt::AlignVCenter) | Qt::TextSingleLine, m_text);
}

// The field.

ShortcutField::ShortcutField(ShortcutKind kind, Size size, input::ShortcutCapture& capture,
                             QWidget* parent)
    : QWidget(parent)
    , m_kind(kind)
    , m_capture(capture)
    , m_disabledLook(new QGraphicsOpacityEffect(this))
{
    const ShortcutFieldMetrics& metrics = size == Size::large ? kLarge : kRegular;
    m_reset = new ResetButton(metrics, this);
    m_key = new ShortcutKeyButton(metrics, this);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(kSpacing);
    row->setAlignment(Qt::AlignCenter);
    row->addWidget(m_reset);
    row->addWidget(m_key);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_disabledLook->setOpacity(kDisabledOpacity);
    // Off while the field is enabled, when the field is drawn as it is; changeEvent switches it on
    // and off.
    m_disabledLook->setEnabled(false);
    setGraphicsEffect(m_disabledLook);

    connect(m_reset, &QAbstractButton::clicked, this, [this] { m_capture.reset(m_kind); });
    // A click only tells the capture what to do. The look follows through the observer below, so a
    // capture ended in some other way redraws the field too.
    connect(m_key, &QAbstractButton::clicked, this, [this] {
        if (isActive())
            m_capture.stop();
        else
            m_capture.begin(m_kind);
    });
    m_captureChanges = m_capture.observe([this] { refresh(); });
    m_shortcutChanges = NotificationObservation(
        m_capture.shortcuts().center(), notification::kShortcutsChanged, [this] { refresh(); });
    // Fills in the text and sets the reset button's visibility for the first time, without waiting
    // for a change to be reported.
    refresh();
}

// The field must stop its own capture here: by the time QWidget's destructor runs, the hideEvent
// override below is no longer reached.
ShortcutField::~ShortcutField()
{
    // Observations first: the stop below must not redraw a field half gone.
    m_captureChanges.reset();
    m_shortcutChanges.reset();
    if (isActive())
        m_capture.stop();
}

// The capture is shared and is asked each time, as the field keeps no flag of its own. A capture
// for another kind counts as inactive here, so this field never stops it.
bool ShortcutField::isActive() const
{
    return m_capture.active() == m_kind;
}

// Reads everything anew and so can be called at any time, in any order. The reset button appears
// only outside a capture and only when the shortcut differs from the default of its kind.
void ShortcutField::refresh()
{
    const bool active = isActive();
    const input::Shortcut current = m_capture.shortcuts().current(m_kind);
    if (active)
        m_key->showCapture(m_capture.live());
    else
        m_key->showShortcut(current.displayText());
    m_reset->setVisible(!active && current != input::defaultShortcut(m_kind));
}

// Also reached when a parent is hidden, so a capture does not go on listening for a field the user
// can no longer see.
void ShortcutField::hideEvent(QHideEvent* event)
{
    if (isActive())
        m_capture.stop();
    QWidget::hideEvent(event);
}

void ShortcutField::changeEvent(QEvent* event)
{
    // Qt sends this event for a disabled parent as well, so the field dims along with the group it
    // stands in.
    if (event->type() == QEvent::EnabledChange)
        m_disabledLook->setEnabled(!isEnabled());
    QWidget::changeEvent(event);
}

} // namespace quillon::ui
