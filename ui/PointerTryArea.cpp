/*
 * A practice surface that shows the laser pointer's trail, click rings and a badge for what the
 * mouse does over it. While it is shown, a filter on the application feeds mouse events to
 * pointerAt and noteButton, which update the hover state and the buttons. A ticker runs only while
 * the pointer is inside and calls frame, which advances the model and asks for a repaint;
 * paintEvent then draws from the model. In settings mode a key monitor also drives a hold
 * detector, if that pointer mode is chosen. Hiding the area undoes all of this.
 */
#include "ui/PointerTryArea.h"

#include "core/Clock.h"
#include "platform/InputEvents.h"
#include "pointing/FrameTicker.h"
#include "pointing/PointerColor.h"
#include "pointing/PointerHoldKey.h"
#include "pointing/PointerMode.h"
#include "ui/Fonts.h"
#include "ui/Palette.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QVBoxLayout>

namespace quillon::ui {

namespace {

constexpr double kDotDiameter = 1.8;
constexpr int kDotOffset = 9;
constexpr double kRingStart = 9;
constexpr double kRingGrowth = 13;
constexpr double kRingWidth = 3;
constexpr int kBadgeInset = 12;
constexpr int kBadgeTextWidth = 220;
constexpr int kBadgeChrome = 70; // the dot, the padding and the insets
constexpr int kClickSlop = 4;    // points between the presses of a double click

} // namespace

PointerTryArea::PointerTryArea(const QString& hint, int height, Mode mode, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_hint(hint)
{
    setFixedHeight(height);
    setAccessibleName(hint);
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

// The area may be destroyed without a hide event of its own. Removing a filter that is no longer
// installed does nothing, so this is fine after hideEvent too.
PointerTryArea::~PointerTryArea()
{
    qApp->removeEventFilter(this);
    removeHold();
}

// Seconds on one clock for presses, frames and painting; the age of a click is a difference of two
// of these values, so they must not be mixed with another clock.
double PointerTryArea::frameNow()
{
    return currentClock().uptime();
}

void PointerTryArea::setDots(bool dots)
{
    m_dots = dots;
    update();
}

void PointerTryArea::setNote(const std::optional<PointerTryModel::Note>& note)
{
    m_note = note;
    update();
}

void PointerTryArea::setContent(QWidget* content)
{
    // Deleted later, not at once, so the content can be replaced from a handler of its own
    // signals. Null leaves the area without content.
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

void PointerTryArea::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The filter sits on the application because moves over child widgets, or outside the area, do
    // not come to this widget's own handlers. Qt keeps one entry per filter object, so a repeated
    // show does not double the events.
    qApp->installEventFilter(this);
    // The mode is read when the area shows; practice never uses the hold key.
    if (m_mode == Mode::settings && PointerMode::current() == PointerMode::hold)
        installHold();
}

void PointerTryArea::installHold()
{
    // A detector already in place means a monitor too; a second one would deliver each key twice.
    if (m_model.hold())
        return;
    const TalkShortcut talk = TalkShortcut::current();
    m_model.installHold(std::make_unique<HoldKeyDetector>(PointerHoldKey::current(talk), talk, [] {
        return platform::inputEvents().physicalModifierFlags();
    }));
    // The desktop's keys: Qt's own key events carry no side bits of the modifiers. The detector
    // only ticks while the pointer is over the area, so a hold starts only there.
    QPointer<PointerTryArea> area = this;
    // The callback holds a guarded pointer, so a key that arrives after the area is gone is
    // dropped.
    m_keyMonitor = platform::inputEvents().addKeyMonitor([area](const platform::KeyEvent& key) {
        // The program's own keystrokes neither start nor spoil a hold.
        if (!area || key.origin == platform::KeyEvent::Origin::thisProcess)
            return;
        // Looked up anew for each key, because removeHold may have taken the detector away since
        // the monitor was added.
        HoldKeyDetector* hold = area->m_model.hold();
        if (!hold)
            return;
        if (key.type == platform::KeyEvent::Type::flagsChanged)
            hold->flagsChanged(key.flags, key.time);
        else if (key.type == platform::KeyEvent::Type::keyDown)
            hold->keyDown(key.keyCode, key.time);
    });
}

void PointerTryArea::removeHold()
{
    // The monitor goes before the detector it feeds.
    if (m_keyMonitor) {
        platform::inputEvents().removeMonitor(*m_keyMonitor);
        m_keyMonitor.reset();
    }
    m_model.removeHold();
}

void PointerTryArea::hideEvent(QHideEvent* event)
{
    // The filter goes first, so no mouse event can start the ticker again while the rest is torn
    // down. The model is reset last, and the next show begins without old clicks or a trail.
    qApp->removeEventFilter(this);
    removeHold();
    m_ticker.reset();
    m_hovering = false;
    m_model.reset();
    QWidget::hideEvent(event);
}

bool PointerTryArea::eventFilter(QObject* watched, QEvent* event)
{
    // Only events of widgets: a window and its widgets both see each mouse event.
    if (!watched->isWidgetType())
        return false;
    switch (event->type()) {
    case QEvent::MouseMove:
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        // The position comes first: noteButton may run a frame, which passes the last position to
        // the model.
        pointerAt(global);
        noteButton(event->type(), mouse->buttons(), global);
        break;
    }
    default:
        break;
    }
    // The area only listens; the event goes on to its widget.
    return false;
}

void PointerTryArea::pointerAt(QPoint global)
{
    m_lastGlobal = global;
    // Events can belong to any widget of the application, so the position is kept in global
    // coordinates and mapped here.
    const bool inside = isVisible() && rect().contains(mapFromGlobal(global));
    if (inside) {
        m_model.hover(mapFromGlobal(global));
        if (!m_hovering) {
            m_hovering = true;
            m_ticker = FrameTicker::make(screen(), [this] { frame(); });
        }
    } else if (m_hovering) {
        // The pointer left: the frames stop, the trail goes.
        m_hovering = false;
        m_ticker.reset();
        m_model.reset();
        update();
    }
}

void PointerTryArea::noteButton(QEvent::Type type, Qt::MouseButtons buttons, QPoint global)
{
    if (type == QEvent::MouseMove) {
        m_buttons = buttons;
        // The same move delivered to a further widget adds a delta of zero, since the last drag
        // position has already been set to it.
        if (m_mode == Mode::practice && (buttons & Qt::LeftButton) && m_lastDragGlobal) {
            const QPoint delta = global - *m_lastDragGlobal;
            m_model.noteMove(delta.x(), delta.y());
        }
        if (buttons & Qt::LeftButton)
            m_lastDragGlobal = global;
        return;
    }
    // A press and its release reach the filter once per widget on the way: count each once.
    if (buttons == m_buttons)
        return;
    // Reaching this point means the set of held buttons changed. A left press turns none into left
    // and counts; its second delivery finds left already stored and returned above.
    const bool pressed = type != QEvent::MouseButtonRelease;
    m_buttons = buttons;
    if (!pressed) {
        m_lastDragGlobal.reset();
        if (m_mode == Mode::practice)
            m_model.mouseReleased();
        frame();
        return;
    }
    const double now = frameNow();
    // The style hint is in milliseconds, the clock in seconds. With an interval of 400 ms, a press
    // 0.3 s after the last and 3 points away raises the count from 1 to 2, and another such press
    // makes it 3.
    const bool again =
        now - m_lastPressAt <= qApp->styleHints()->mouseDoubleClickInterval() / 1000.0 &&
        (global - m_lastPressGlobal).manhattanLength() <= kClickSlop;
    // The second press of a double click comes as a double-click event of its own.
    const int least = type == QEvent::MouseButtonDblClick ? 2 : 1;
    m_clickCount = std::max(least, again ? m_clickCount + 1 : 1);
    m_lastPressAt = now;
    m_lastPressGlobal = global;
    m_lastDragGlobal = global;
    if (m_mode == Mode::practice)
        m_model.mousePressed(global, m_clickCount, now);
    frame();
}

void PointerTryArea::frame()
{
    // Runs on each tick and also right after a press or release, so a click shows without waiting
    // for the next tick.
    const double now = frameNow();
    m_model.advance({.now = now,
                     .media = currentClock().hostTime(),
                     .leftDown = bool(m_buttons & Qt::LeftButton),
                     .anyDown = m_buttons != Qt::NoButton,
                     .screen = m_lastGlobal});
    update();
}

void PointerTryArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    // The fill, dots, rings and trail are all cut to the rounded shape.
    painter.setClipPath(shape);
    painter.fillPath(shape, palette::kCanvas.in(*this));
    if (m_dots) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(palette::kLine.in(*this));
        for (int x = kDotOffset; x < width(); x += kDotSpacing)
            for (int y = kDotOffset; y < height(); y += kDotSpacing)
                painter.drawEllipse(QPointF(x, y), kDotDiameter / 2, kDotDiameter / 2);
    }
    if (!m_hovering && m_mode == Mode::settings) {
        painter.setPen(palette::kInkSecondary.in(*this));
        painter.drawText(rect().adjusted(24, 0, -24, 0), Qt::AlignCenter | Qt::TextWordWrap,
                         m_hint);
    }
    const double now = frameNow();
    const QColor laser = PointerColor::current().color();
    for (const PointerTryModel::Click& click : m_model.clicks()) {
        // A ring's age runs from 0 to 1 over its lifetime. Halfway its radius is 9 + 13 * 0.5 =
        // 15.5 and its opacity 0.95 * 0.5 = 0.475; the cap at 1 keeps the opacity from going
        // negative.
        const double k = std::min((now - click.t) / PointerTryModel::kRingSeconds, 1.0);
        QColor ring = laser;
        ring.setAlphaF(0.95 * (1 - k));
        painter.setPen(QPen(ring, kRingWidth));
        painter.setBrush(Qt::NoBrush);
        const double radius = kRingStart + kRingGrowth * k;
        painter.drawEllipse(click.p, radius, radius);
    }
    if (m_model.trailOpacity() > 0.01) {
        painter.setOpacity(m_model.trailOpacity());
        PointerTrail::draw(painter, m_model.trailPoints(now), 1);
        painter.setOpacity(1);
    }
    const PointerTryModel::Badge badge = m_model.badge(now, m_note);
    if (badge.visible && !badge.text.isEmpty()) {
        QFont font = resized(painter.font(), 12.5);
        font.setWeight(QFont::DemiBold);
        painter.setFont(font);
        const QString text = painter.fontMetrics().elidedText(
            badge.text, Qt::ElideMiddle, std::min(kBadgeTextWidth, width() - kBadgeChrome));
        const int textWidth = painter.fontMetrics().horizontalAdvance(text);
        // The 42 is 32 for the dot's side and 10 after the text, as in the text rectangle below.
        // In an area 300 wide, a text of 100 puts the capsule from 146 to 288, 12 short of the
        // right edge.
        const QRectF capsule(width() - kBadgeInset - textWidth - 42, kBadgeInset, textWidth + 42,
                             28);
        painter.setPen(QPen(palette::kLine.in(*this), 1));
        painter.setBrush(palette::kCard.in(*this));
        painter.drawRoundedRect(capsule, 14, 14);
        painter.setPen(Qt::NoPen);
        painter.setBrush(laser);
        painter.drawEllipse(QPointF(capsule.left() + 18, capsule.center().y()), 8, 8);
        painter.setPen(palette::kInk.in(*this));
        painter.drawText(capsule.adjusted(32, 0, -10, 0), Qt::AlignVCenter | Qt::AlignLeft, text);
    }
    // The border is drawn last and unclipped, or the clip would eat into its outer edge.
    painter.setClipping(false);
    QPen border(m_hovering ? palette::kInkTertiary.in(*this) : palette::kLine.in(*this), 1);
    if (!m_hovering)
        border.setDashPattern({5, 4});
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    // Half a point inward, so a pen 1 wide covers whole pixels instead of straddling two.
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                            kCornerRadius);
}

} // namespace quillon::ui
