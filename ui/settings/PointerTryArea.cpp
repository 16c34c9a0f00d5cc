/*
 * Lets the user try pointing inside a settings or practice form. While the area is shown, a filter
 * on the whole application passes mouse events to pointerAt() and noteButton(), which feed
 * m_model; in hold mode a key monitor feeds the model's hold detector too. A ticker calls frame()
 * while the pointer is inside, which advances the model and asks for a repaint, and paintEvent()
 * draws what the model then holds. Hiding the area undoes all of this, and the next show sets it
 * up again.
 */
#include "ui/settings/PointerTryArea.h"

#include "core/Clock.h"
#include "platform/InputEvents.h"
#include "pointing/FrameTicker.h"
#include "pointing/PointerColor.h"
#include "pointing/PointerHoldKey.h"
#include "pointing/PointerMode.h"
#include "services/L.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Icons.h"
#include "ui/looks/Mirroring.h"
#include "ui/looks/Motion.h"
#include "ui/looks/Palette.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleHints>
#include <QVBoxLayout>

#include <cmath>

namespace quillon::ui {

namespace {

constexpr double kDotDiameter = 1.8;
constexpr int kDotOffset = 9;
constexpr double kRingStart = 9;
// A click's ring grows from radius 9 to 9 + 13 = 22 while it fades.
constexpr double kRingGrowth = 13;
constexpr double kRingWidth = 3;
constexpr double kIdleIconSize = 24;
constexpr double kIdleSpacing = 6;
constexpr double kIdleTextSize = 13;
constexpr int kIdlePadding = 24;
constexpr int kIdleHintFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
constexpr int kOverlayInset = 12; // the badge, the pressed hint and the counter from the edges
constexpr int kBadgeTextWidth = 220;
constexpr double kBadgeTextSize = 12.5;
constexpr double kBadgeHeight = 28;
constexpr double kBadgePadding = 10;
constexpr double kBadgeDot = 16;
constexpr double kBadgeSpacing = 6;
constexpr double kBadgeCheckSize = 9;
constexpr double kBadgeCheckWeight = 1.6;
constexpr double kPressedTextSize = 12;
constexpr double kPressedPaddingX = 12;
constexpr double kPressedPaddingY = 6;
constexpr double kCounterTextSize = 11.5;
constexpr std::chrono::milliseconds kOverlayFade{150};
constexpr int kClickSlop = 4; // points between the presses of a double click

// The badge's and the pressed hint's ground: a card-coloured capsule in a hairline.
void paintCapsule(QPainter& painter, const QRectF& capsule, const QWidget& area)
{
    painter.setPen(QPen(palette::kLine.in(area), 1));
    painter.setBrush(palette::kCard.in(area));
    // Half the height as radius makes the ends round: 14 for the badge's 28. The half-point inset
    // keeps the 1-wide outline within the capsule's rectangle.
    const double radius = capsule.height() / 2;
    painter.drawRoundedRect(capsule.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
}

} // namespace

PointerTryArea::PointerTryArea(const QString& hint, int height, Mode mode, QWidget* parent)
    : QWidget(parent)
    , m_mode(mode)
    , m_hint(hint)
    , m_badgeFade(new Fade(*this, kOverlayFade))
    , m_pressedFade(new Fade(*this, kOverlayFade))
{
    setFixedHeight(height);
    setAccessibleName(hint);
    // Without tracking Qt sends a widget moves only while a button is down, and plain hovering
    // would never reach the filter.
    setMouseTracking(true);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // Only the settings form has the idle hint. Its icon is a view of its own: a symbol keeps
    // its strokes in either direction.
    if (mode == Mode::settings) {
        m_idleIcon = new IconView(Icon::pointer, kIdleIconSize, palette::kInkTertiary, {}, this);
        // The icon is a child widget, so it must let the mouse through to the area beneath it.
        m_idleIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
        placeIdleHint();
    }
}

// Also covers an area destroyed without a hide event. After a hide it repeats work already done:
// Qt ignores a filter that isn't installed, and removeHold() skips a monitor already removed.
PointerTryArea::~PointerTryArea()
{
    qApp->removeEventFilter(this);
    removeHold();
}

// The one time base, in seconds, for presses, frames and painting. Ring ages are differences
// between these times, so another clock must not be mixed in.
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

// Adding the widget to the layout makes it a child of the area. The former one goes through
// deleteLater(), since it may be in the middle of handling the event that led here. Null leaves
// the area empty.
void PointerTryArea::setContent(QWidget* content)
{
    if (m_content)
        m_content->deleteLater();
    m_content = content;
    if (content)
        layout()->addWidget(content);
}

void PointerTryArea::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // Installed on the application because the area must also see moves outside itself to notice
    // the pointer leaving, and moves over its child widgets. Installing again doesn't double the
    // filter.
    qApp->installEventFilter(this);
    // The mode is read when the area shows; practice never uses the hold key.
    if (m_mode == Mode::settings && PointerMode::current() == PointerMode::hold)
        installHold();
}

// Reads the hold key and the talk shortcut once. A change of either reaches the detector only
// after the area has been hidden and shown again. A detector already present is kept.
void PointerTryArea::installHold()
{
    if (m_model.hold())
        return;
    const TalkShortcut talk = TalkShortcut::current();
    m_model.installHold(std::make_unique<HoldKeyDetector>(PointerHoldKey::current(talk), talk, [] {
        return platform::inputEvents().physicalModifierFlags();
    }));
    // The desktop's keys: Qt's own key events carry no side bits of the modifiers. The detector
    // only ticks while the pointer is over the area, so a hold starts only there.
    QPointer<PointerTryArea> area = this;
    m_keyMonitor = platform::inputEvents().addKeyMonitor([area](const platform::KeyEvent& key) {
        // The program's own keystrokes neither start nor spoil a hold.
        if (!area || key.origin == platform::KeyEvent::Origin::thisProcess)
            return;
        HoldKeyDetector* hold = area->m_model.hold();
        if (!hold)
            return;
        // Modifiers arrive as changes of the flags and other keys as key presses. The detector
        // gets both, with the event's own time and not the time of handling.
        if (key.type == platform::KeyEvent::Type::flagsChanged)
            hold->flagsChanged(key.flags, key.time);
        else if (key.type == platform::KeyEvent::Type::keyDown)
            hold->keyDown(key.keyCode, key.time);
    });
}

// The monitor goes before the detector it feeds. A callback that finds no detector returns early.
void PointerTryArea::removeHold()
{
    if (m_keyMonitor) {
        platform::inputEvents().removeMonitor(*m_keyMonitor);
        m_keyMonitor.reset();
    }
    m_model.removeHold();
}

// With the filter gone no move can report the pointer leaving, so the hover is ended by hand.
// m_hovering is cleared before placeIdleHint(), which shows the icon according to it.
void PointerTryArea::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    removeHold();
    m_ticker.reset();
    m_hovering = false;
    placeIdleHint();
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
        // The position goes first: noteButton() may run a frame at once, and that frame uses the
        // m_lastGlobal set here. The filter returns false throughout, so the widgets still get
        // their events.
        pointerAt(global);
        noteButton(event->type(), mouse->buttons(), global);
        break;
    }
    default:
        break;
    }
    return false;
}

// Turns positions into entering, moving within and leaving. The ticker is made on entry only, not
// at each move, and its frames keep the model advancing while the pointer rests.
void PointerTryArea::pointerAt(QPoint global)
{
    m_lastGlobal = global;
    const bool inside = isVisible() && rect().contains(mapFromGlobal(global));
    if (inside) {
        m_model.hover(mapFromGlobal(global));
        if (!m_hovering) {
            m_hovering = true;
            placeIdleHint();
            m_ticker = FrameTicker::make(screen(), [this] { frame(); });
        }
    } else if (m_hovering) {
        // The pointer left: the frames stop, the trail goes.
        m_hovering = false;
        placeIdleHint();
        m_ticker.reset();
        m_model.reset();
        update();
    }
}

void PointerTryArea::noteButton(QEvent::Type type, Qt::MouseButtons buttons, QPoint global)
{
    if (type == QEvent::MouseMove) {
        m_buttons = buttons;
        if (m_mode == Mode::practice && (buttons & Qt::LeftButton) && m_lastDragGlobal) {
            // Measured from the press at first, then from the last move. A press at (100, 100) and
            // a move to (103, 101) give (3, 1); the same move arriving again through another
            // widget gives (0, 0) and adds nothing.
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
    // The style's interval is in milliseconds and the clock in seconds, so 400 becomes 0.4. The
    // distance is the sum of both axes: a shift of (3, 1) is 4 and still counts, (3, 2) is 5 and
    // starts over.
    const bool again =
        now - m_lastPressAt <= qApp->styleHints()->mouseDoubleClickInterval() / 1000.0 &&
        (global - m_lastPressGlobal).manhattanLength() <= kClickSlop;
    // The second press of a double click comes as a double-click event of its own.
    const int least = type == QEvent::MouseButtonDblClick ? 2 : 1;
    // A plain press counts 1, the double-click event after it 2, and a quick third press, again a
    // plain one, 3. The lower bound keeps a double-click event at 2 even where the test above
    // disagrees.
    m_clickCount = std::max(least, again ? m_clickCount + 1 : 1);
    m_lastPressAt = now;
    m_lastPressGlobal = global;
    m_lastDragGlobal = global;
    // In the settings form the model isn't told of the press itself; it learns of it from the
    // button states in the frame.
    if (m_mode == Mode::practice)
        m_model.mousePressed(global, m_clickCount, now);
    // Run at once, without waiting for the ticker: a press and release between two ticks would
    // otherwise never show as a held button.
    frame();
}

void PointerTryArea::frame()
{
    const double now = frameNow();
    m_model.advance({.now = now,
                     .media = currentClock().hostTime(),
                     .leftDown = bool(m_buttons & Qt::LeftButton),
                     .anyDown = m_buttons != Qt::NoButton,
                     .screen = m_lastGlobal});
    update();
}

// Paints from back to front, clipped to the rounded shape until the border. The idle hint gives
// way as soon as the pointer is inside.
void PointerTryArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kCornerRadius, kCornerRadius);
    painter.setClipPath(shape);
    painter.fillPath(shape, palette::kCanvas.in(*this));
    if (m_dots)
        paintDots(painter);
    if (!m_hovering && m_mode == Mode::settings)
        paintIdleHint(painter);
    // The rings and the trail are where the pointer is, in either direction.
    const double now = frameNow();
    const QColor laser = PointerColor::current().color();
    for (const PointerTryModel::Click& click : m_model.clicks()) {
        // Runs from 0 to 1 over the ring's life and stays at 1 for an older click. Halfway, the
        // ring has radius 15.5 and opacity 0.475; at 1 it is fully transparent.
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
    paintBadge(painter, laser);
    if (m_mode == Mode::settings) {
        paintPressedHint(painter);
        paintCounter(painter, now);
    }
    // The border lies on the edge of the clip, which would shave it, so clipping ends first. It is
    // dashed while the pointer is away and solid while it is inside.
    painter.setClipping(false);
    QPen border(m_hovering ? palette::kInkTertiary.in(*this) : palette::kLine.in(*this), 1);
    if (!m_hovering)
        border.setDashPattern({5, 4});
    painter.setPen(border);
    painter.setBrush(Qt::NoBrush);
    painter.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius,
                            kCornerRadius);
}

// The grid starts at the top leading corner.
void PointerTryArea::paintDots(QPainter& painter)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(palette::kLine.in(*this));
    const QRectF area(rect());
    constexpr double kRadius = kDotDiameter / 2;
    for (int x = kDotOffset; x < width(); x += kDotSpacing)
        for (int y = kDotOffset; y < height(); y += kDotSpacing)
            painter.drawEllipse(visualRect(
                *this, area, QRectF(x - kRadius, y - kRadius, kDotDiameter, kDotDiameter)));
}

// A new width can wrap the hint differently, which changes its height and so the icon's place.
void PointerTryArea::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeIdleHint();
}

// The hint's box under the pointer icon, the two centred together.
QRectF PointerTryArea::idleHintText() const
{
    const QRectF room = QRectF(rect()).adjusted(kIdlePadding, 0, -kIdlePadding, 0);
    const QRectF text =
        QFontMetricsF(systemFont(kIdleTextSize)).boundingRect(room, kIdleHintFlags, m_hint);
    // Centres icon, gap and text as one block. In a height of 190 with a text 16 high the block is
    // 46, so the icon starts at 72 and the text at 102.
    const double top = (height() - (kIdleIconSize + kIdleSpacing + text.height())) / 2;
    return {room.left(), top + kIdleIconSize + kIdleSpacing, room.width(), text.height()};
}

// The icon is a widget and the text is painted, so both take their place from idleHintText() to
// stay together. The practice form has no icon and returns at once.
void PointerTryArea::placeIdleHint()
{
    if (!m_idleIcon)
        return;
    const QRectF text = idleHintText();
    m_idleIcon->move(int(std::lround((width() - kIdleIconSize) / 2)),
                     int(std::lround(text.top() - kIdleSpacing - kIdleIconSize)));
    m_idleIcon->setVisible(!m_hovering);
}

void PointerTryArea::paintIdleHint(QPainter& painter)
{
    painter.setFont(systemFont(kIdleTextSize));
    painter.setPen(palette::kInkSecondary.in(*this));
    paintInDirectionOf(painter, *this);
    painter.drawText(idleHintText(), kIdleHintFlags, m_hint);
}

// Top trailing: a white check on a dot of the laser colour, then what was recognised.
void PointerTryArea::paintBadge(QPainter& painter, const QColor& laser)
{
    const PointerTryModel::Badge badge = m_model.badge(frameNow(), m_note);
    const bool shows = badge.visible && !badge.text.isEmpty();
    // The last text is kept so that the badge can fade out with it after the model has none left.
    // The fade is set at every paint, before the early return, or it would never start.
    if (shows)
        m_badgeText = badge.text;
    m_badgeFade->set(shows);
    if (m_badgeFade->value() <= 0 || m_badgeText.isEmpty())
        return;
    painter.save();
    painter.setOpacity(m_badgeFade->value());
    QFont font = systemFont(kBadgeTextSize, QFont::DemiBold);
    painter.setFont(font);
    const double chrome = 2 * kBadgePadding + kBadgeDot + kBadgeSpacing;
    // The text gets at most 220, less in a narrow area: the padding, dot and gap take 42, so a
    // width of 260 leaves 260 - 24 - 42 = 194. The capsule then fits the shortened text.
    const QString text = painter.fontMetrics().elidedText(
        m_badgeText, Qt::ElideMiddle,
        std::min(kBadgeTextWidth, int(width() - 2 * kOverlayInset - chrome)));
    const double textWidth = painter.fontMetrics().horizontalAdvance(text);
    // Measured from the leading edge, then placed where the direction shows it.
    const QRectF area(rect());
    // In a width of 400 with a text of 100 the capsule runs from 246 to 388. It stays in
    // leading-edge terms; the parts derived from it are each mirrored on their own, so mirroring
    // it here would turn them twice.
    const QRectF capsule(width() - kOverlayInset - textWidth - chrome, kOverlayInset,
                         textWidth + chrome, kBadgeHeight);
    paintCapsule(painter, visualRect(*this, area, capsule), *this);
    const QRectF dot =
        visualRect(*this, area,
                   QRectF(capsule.left() + kBadgePadding, capsule.center().y() - kBadgeDot / 2,
                          kBadgeDot, kBadgeDot));
    painter.setPen(Qt::NoPen);
    painter.setBrush(laser);
    painter.drawEllipse(dot);
    // Taken from the dot's already mirrored place, so it needs no mirroring.
    const QRectF check(dot.center().x() - kBadgeCheckSize / 2,
                       dot.center().y() - kBadgeCheckSize / 2, kBadgeCheckSize, kBadgeCheckSize);
    drawIcon(painter, Icon::check, check, Qt::white, {.weight = kBadgeCheckWeight},
             appearanceOf(*this));
    painter.setPen(palette::kInk.in(*this));
    paintInDirectionOf(painter, *this);
    painter.drawText(visualRect(*this, area,
                                QRectF(capsule.left() + kBadgePadding + kBadgeDot + kBadgeSpacing,
                                       capsule.top(), textWidth, capsule.height())),
                     Qt::AlignVCenter | visualAlignment(*this, Qt::AlignLeading), text);
    painter.restore();
}

// Bottom centre, for 2.5 s after a press: pointing needs no button held.
void PointerTryArea::paintPressedHint(QPainter& painter)
{
    m_pressedFade->set(m_model.pressedHintShows(frameNow()));
    if (m_pressedFade->value() <= 0)
        return;
    painter.save();
    painter.setOpacity(m_pressedFade->value());
    const QFont font = systemFont(kPressedTextSize, QFont::Medium);
    painter.setFont(font);
    const QString text = L(QStringLiteral("main.ptr.tryPressed"));
    const double room = width() - 2 * kOverlayInset - 2 * kPressedPaddingX;
    // Measures the wrapped text, so the capsule fits it: a width of 400 leaves 352 per line. More
    // lines make the capsule grow upwards, as its bottom stays 12 above the edge. Being centred,
    // it needs no mirroring.
    const QRectF box = QFontMetricsF(font).boundingRect(
        QRectF(0, 0, room, height()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    const QSizeF capsuleSize(box.width() + 2 * kPressedPaddingX,
                             box.height() + 2 * kPressedPaddingY);
    const QRectF capsule(QPointF((width() - capsuleSize.width()) / 2,
                                 height() - kOverlayInset - capsuleSize.height()),
                         capsuleSize);
    paintCapsule(painter, capsule, *this);
    painter.setPen(palette::kInk.in(*this));
    paintInDirectionOf(painter, *this);
    painter.drawText(
        capsule.adjusted(kPressedPaddingX, kPressedPaddingY, -kPressedPaddingX, -kPressedPaddingY),
        Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap, text);
    painter.restore();
}

// Bottom leading: the pointings recognised so far, while the pressed hint is away.
void PointerTryArea::paintCounter(QPainter& painter, double now)
{
    if (!m_model.counterShows(now))
        return;
    const QFont font = systemFont(kCounterTextSize);
    painter.setFont(font);
    painter.setPen(palette::kInkSecondary.in(*this));
    const QFontMetricsF metrics(font);
    const QString text = L(QStringLiteral("main.ptr.tryCount"), {m_model.count()});
    // Laid out from the left edge as the leading one and mirrored when drawn. The box is exactly
    // as wide as the text, which therefore has to be measured in the font it is painted with.
    const QRectF box(kOverlayInset, height() - kOverlayInset - metrics.height(),
                     metrics.horizontalAdvance(text), metrics.height());
    paintInDirectionOf(painter, *this);
    painter.drawText(visualRect(*this, QRectF(rect()), box),
                     Qt::AlignBottom | visualAlignment(*this, Qt::AlignLeading), text);
}

} // namespace quillon::ui
