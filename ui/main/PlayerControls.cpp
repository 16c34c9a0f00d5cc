/*
 * Draws the control bar over a video and turns clicks, drags and menu choices into calls on the
 * QMediaPlayer. The player holds the state: the controls ask it for a change, and its signals come
 * back through follow, showTimes and the rate handler, which set the glyph, the times and the
 * ticked speed. The scrubber alone runs ahead of the player, while it is held. Whether the bar is
 * in view is worked out afresh in decideShown from the player, the pointer, the linger timer, the
 * menu and the scrubber.
 */
#include "ui/main/PlayerControls.h"

#include "services/L.h"
#include "ui/looks/Fonts.h"
#include "ui/looks/Motion.h"
#include "ui/looks/Reveal.h"

#include <QActionGroup>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMediaPlayer>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include <algorithm>
#include <array>

namespace quillon::ui {

namespace {

// The menu and playbackSpeeds() both read this list. The menu's tick is set by comparing doubles
// with ==, which suits these values because each is exact in binary; a speed such as 1.1 would not
// be.
constexpr std::array kSpeeds{0.5, 1.0, 1.25, 1.5, 2.0};
constexpr double kTimeSize = 11;
constexpr double kSpeedSize = 11;
constexpr double kTrackHeight = 4;
constexpr double kKnobRadius = 5;
const QColor kBar(22, 22, 24, 200);
const QColor kInk(255, 255, 255);
const QColor kTrackRest(255, 255, 255, 90);

QString speedText(double speed)
{
    // Three significant digits without trailing zeros, with the decimal mark of the interface
    // language: 1.25 gives "1.25" or "1,25", and 2.0 gives "2".
    return L(QStringLiteral("main.video.speedValue"),
             {QLocale(currentUILanguage()).toString(speed, 'g', 3)});
}

QString glyphName(ControlGlyph glyph)
{
    switch (glyph) {
    case ControlGlyph::play:
        return L(QStringLiteral("main.video.play"));
    case ControlGlyph::pause:
        return L(QStringLiteral("main.video.pause"));
    case ControlGlyph::enterFullScreen:
        return L(QStringLiteral("main.video.fullScreen"));
    case ControlGlyph::exitFullScreen:
        return L(QStringLiteral("main.video.exitFullScreen"));
    }
    return {};
}

// The glyph on a 24 × 24 button: filled for play and pause, stroked corners for full screen.
void drawGlyph(QPainter& painter, ControlGlyph glyph, const QColor& colour)
{
    painter.setBrush(colour);
    painter.setPen(QPen(colour, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    switch (glyph) {
    case ControlGlyph::play: {
        const QPointF points[] = {{8.5, 6.5}, {8.5, 17.5}, {18, 12}};
        painter.drawPolygon(points, 3);
        return;
    }
    case ControlGlyph::pause:
        painter.setPen(Qt::NoPen);
        painter.drawRoundedRect(QRectF(7, 6.5, 3.5, 11), 1, 1);
        painter.drawRoundedRect(QRectF(13.5, 6.5, 3.5, 11), 1, 1);
        return;
    case ControlGlyph::enterFullScreen:
    case ControlGlyph::exitFullScreen: {
        painter.setBrush(Qt::NoBrush);
        // Each corner's bend, and which way its arms run from there.
        const bool outward = glyph == ControlGlyph::enterFullScreen;
        const double near = 6.5, far = 17.5, arm = 4;
        for (const QPointF corner :
             {QPointF(near, near), QPointF(far, near), QPointF(near, far), QPointF(far, far)}) {
            // sx and sy point from the corner towards the middle of the button. The == is exact
            // because the corners are built from the same `near`.
            const double sx = corner.x() == near ? 1 : -1;
            const double sy = corner.y() == near ? 1 : -1;
            // For the top-left corner (6.5, 6.5), entering puts the bend on the corner with arms
            // to (10.5, 6.5) and (6.5, 10.5). Leaving moves the bend in to (10.5, 10.5) and turns
            // the arms back out, to (6.5, 10.5) and (10.5, 6.5).
            const QPointF bend = outward ? corner : corner + QPointF(sx * arm, sy * arm);
            const double ax = outward ? sx : -sx, ay = outward ? sy : -sy;
            const QPointF line[] = {bend + QPointF(ax * arm, 0), bend, bend + QPointF(0, ay * arm)};
            painter.drawPolyline(line, 3);
        }
        return;
    }
    }
}

QLabel* timeLabel(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setFont(systemFont(kTimeSize, QFont::Medium));
    QPalette colours = label->palette();
    colours.setColor(QPalette::WindowText, kInk);
    label->setPalette(colours);
    return label;
}

} // namespace

std::span<const double> playbackSpeeds()
{
    // The array lives as long as the program, so the span may be kept.
    return kSpeeds;
}

QString playbackTime(qint64 milliseconds)
{
    // Part seconds are dropped and a negative time counts as zero: 7999 gives "0:07", 3599999
    // still gives "59:59", and 3723000 gives "1:02:03".
    const qint64 seconds = std::max<qint64>(milliseconds, 0) / 1000;
    const QLatin1Char zero('0');
    if (seconds < 3600)
        return QStringLiteral("%1:%2").arg(seconds / 60).arg(seconds % 60, 2, 10, zero);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, zero)
        .arg(seconds % 60, 2, 10, zero);
}

ControlButton::ControlButton(ControlGlyph glyph, QWidget* parent)
    : QAbstractButton(parent)
{
    // Without focus of its own, a clicked button leaves the keyboard with the video, where the
    // player's keys are heard.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
    setGlyph(glyph);
}

// Whether a button shows text is settled here for good; sizeHint and paintEvent then leave the
// glyph out of account.
ControlButton::ControlButton(const QString& text, QWidget* parent)
    : QAbstractButton(parent)
    , m_showsText(true)
{
    setFocusPolicy(Qt::NoFocus);
    setFont(systemFont(kSpeedSize, QFont::DemiBold));
    setText(text);
}

void ControlButton::setGlyph(ControlGlyph glyph)
{
    m_glyph = glyph;
    // The tool tip and the accessible name change with the glyph, so they go on naming what a
    // click does now.
    setToolTip(glyphName(glyph));
    setAccessibleName(glyphName(glyph));
    update();
}

QSize ControlButton::sizeHint() const
{
    if (!m_showsText)
        return {kSize, kSize};
    return {std::max(kSize, fontMetrics().horizontalAdvance(text()) + 12), kSize};
}

void ControlButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor colour = kInk;
    // Pressed wins over hovered, so a press dims the button even though the pointer is on it.
    colour.setAlphaF(isDown() ? 0.6 : m_hovered ? 1.0 : 0.86);
    if (m_showsText) {
        painter.setPen(colour);
        painter.drawText(rect(), Qt::AlignCenter, text());
        return;
    }
    // drawGlyph works in a square of kSize; the shift centres that square when the layout gives
    // the button more room, by 3 across for a width of 30.
    painter.translate((width() - kSize) / 2.0, (height() - kSize) / 2.0);
    drawGlyph(painter, m_glyph, colour);
}

void ControlButton::enterEvent(QEnterEvent* event)
{
    m_hovered = true;
    update();
    QAbstractButton::enterEvent(event);
}

void ControlButton::leaveEvent(QEvent* event)
{
    m_hovered = false;
    update();
    QAbstractButton::leaveEvent(event);
}

// `seek` must hold a function: a press or drag calls it without testing it.
Scrubber::Scrubber(std::function<void(qint64)> seek, QWidget* parent)
    : QAbstractSlider(parent)
    , m_seek(std::move(seek))
{
    setOrientation(Qt::Horizontal);
    setFocusPolicy(Qt::NoFocus);
    setAccessibleName(L(QStringLiteral("main.video.position")));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

QSize Scrubber::sizeHint() const
{
    return {120, ControlButton::kSize};
}

QRectF Scrubber::track() const
{
    // The track stops a knob's radius short of both ends, so the knob is drawn whole at either
    // end. The least width of 1 keeps valueAt from dividing by zero in a very narrow bar.
    return {kKnobRadius, (height() - kTrackHeight) / 2, std::max(width() - 2 * kKnobRadius, 1.0),
            kTrackHeight};
}

int Scrubber::valueAt(int x) const
{
    const QRectF bar = track();
    // With a width of 210 the track starts at 5 and is 200 long, so x = 55 is a quarter of the way
    // and gives 15000 in a range of 0 to 60000. Points beyond the track count as its ends, so a
    // drag may leave the widget.
    const double share = std::clamp((x - bar.left()) / bar.width(), 0.0, 1.0);
    return minimum() + int(std::lround(share * (maximum() - minimum())));
}

void Scrubber::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    const QRectF bar = track();
    const double range = maximum() - minimum();
    // The range is empty until the length is known; the knob then rests at the left end.
    const double share = range > 0 ? (value() - minimum()) / range : 0;
    painter.setBrush(kTrackRest);
    painter.drawRoundedRect(bar, kTrackHeight / 2, kTrackHeight / 2);
    QRectF played = bar;
    played.setWidth(bar.width() * share);
    painter.setBrush(kInk);
    painter.drawRoundedRect(played, kTrackHeight / 2, kTrackHeight / 2);
    painter.drawEllipse(QPointF(played.right(), bar.center().y()), kKnobRadius, kKnobRadius);
}

void Scrubber::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return QAbstractSlider::mousePressEvent(event);
    // The slider goes down before the seek, because showTimes leaves the value alone while it is
    // down. Otherwise the positions the player reports during a drag would pull the knob from
    // under the pointer.
    setSliderDown(true);
    setValue(valueAt(event->position().toPoint().x()));
    m_seek(value());
}

void Scrubber::mouseMoveEvent(QMouseEvent* event)
{
    if (!isSliderDown())
        return;
    setValue(valueAt(event->position().toPoint().x()));
    m_seek(value());
}

void Scrubber::mouseReleaseEvent(QMouseEvent* event)
{
    // No seek is needed here, as the press or the last move has already made it. From now on
    // showTimes moves the knob again.
    if (event->button() == Qt::LeftButton)
        setSliderDown(false);
}

PlayerControls::PlayerControls(QMediaPlayer& player, std::function<void()> toggleFullScreen,
                               QWidget* parent)
    : QWidget(parent)
    , m_player(player)
    , m_play(new ControlButton(ControlGlyph::play, this))
    , m_elapsed(timeLabel(this))
    , m_scrubber(new Scrubber([this](qint64 at) { m_player.setPosition(at); }, this))
    , m_remaining(timeLabel(this))
    , m_speedButton(new ControlButton(speedText(1), this))
    , m_speeds(new QMenu(this))
    , m_fullScreen(new ControlButton(ControlGlyph::enterFullScreen, this))
    , m_linger(new QTimer(this))
{
    setLayoutDirection(Qt::LeftToRight);
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 0, 8, 0);
    row->setSpacing(6);
    row->addWidget(m_play);
    row->addWidget(m_elapsed);
    row->addWidget(m_scrubber, 1);
    row->addWidget(m_remaining);
    row->addWidget(m_speedButton);
    row->addWidget(m_fullScreen);

    connect(m_play, &QAbstractButton::clicked, this, &PlayerControls::togglePlaying);
    connect(m_fullScreen, &QAbstractButton::clicked, this, std::move(toggleFullScreen));

    m_speedButton->setToolTip(L(QStringLiteral("main.video.speed")));
    m_speedButton->setAccessibleName(L(QStringLiteral("main.video.speed")));
    auto* choice = new QActionGroup(m_speeds);
    for (const double speed : kSpeeds) {
        QAction* action = m_speeds->addAction(speedText(speed));
        action->setCheckable(true);
        action->setChecked(speed == 1.0);
        action->setData(speed);
        choice->addAction(action);
        // `triggered` comes from a choice in the menu and not from setChecked, so ticking an
        // action in the rate handler does not set the speed again.
        connect(action, &QAction::triggered, this, [this, speed] { setSpeed(speed); });
    }
    connect(m_speedButton, &QAbstractButton::clicked, this, [this] {
        // The menu opens upwards: its top is put its own height above the button, so it ends at
        // the button's top edge.
        m_speeds->popup(m_speedButton->mapToGlobal(QPoint(0, 0)) -
                        QPoint(0, m_speeds->sizeHint().height()));
    });
    // aboutToHide arrives while the menu still counts as visible. Waiting one turn of the event
    // loop lets decideShown find it closed.
    connect(m_speeds, &QMenu::aboutToHide, this, [this] {
        QTimer::singleShot(0, this, &PlayerControls::decideShown);
    });

    m_linger->setSingleShot(true);
    m_linger->setInterval(kLingerMs);
    // A single-shot timer has already stopped when it times out, so decideShown no longer counts
    // it as a reason to stay.
    connect(m_linger, &QTimer::timeout, this, &PlayerControls::decideShown);

    connect(&m_player, &QMediaPlayer::playbackStateChanged, this, &PlayerControls::follow);
    connect(&m_player, &QMediaPlayer::durationChanged, this, &PlayerControls::showTimes);
    connect(&m_player, &QMediaPlayer::positionChanged, this, &PlayerControls::showTimes);
    // The button and the ticks follow the rate the player reports, so a rate set by other means
    // than the menu shows here too.
    connect(&m_player, &QMediaPlayer::playbackRateChanged, this, [this](double rate) {
        m_speedButton->setText(speedText(rate));
        m_speedButton->updateGeometry();
        for (QAction* action : m_speeds->actions())
            action->setChecked(action->data().toDouble() == rate);
    });

    // The Reveal has to exist before follow(), which ends in decideShown and uses it.
    m_reveal = new Reveal(*this, Reveal::Motion{.in = motion::kDismiss}, Reveal::State::shown);
    follow();
    showTimes();
}

void PlayerControls::togglePlaying()
{
    if (m_player.playbackState() == QMediaPlayer::PlayingState) {
        m_player.pause();
        return;
    }
    // The position is tested as well as the status, so a player paused on its last picture also
    // starts over. The test needs a known length, or a video still loading, at 0 of 0, would count
    // as ended.
    const bool ended = m_player.mediaStatus() == QMediaPlayer::EndOfMedia ||
                       (m_player.duration() > 0 && m_player.position() >= m_player.duration());
    if (ended)
        m_player.setPosition(0);
    m_player.play();
}

void PlayerControls::skip(qint64 milliseconds)
{
    const qint64 length = m_player.duration();
    // From 58 s of a 60 s video, 5000 leads to 60 s; from 2 s, -5000 leads to 0. While the length
    // is unknown only the lower end is held.
    qint64 to = std::max<qint64>(m_player.position() + milliseconds, 0);
    if (length > 0)
        to = std::min(to, length);
    m_player.setPosition(to);
}

void PlayerControls::setSpeed(double speed)
{
    m_player.setPlaybackRate(speed);
}

void PlayerControls::setScreen(Screen screen)
{
    // The glyph shows what a click will do, not the state the player is in.
    m_fullScreen->setGlyph(screen == Screen::full ? ControlGlyph::exitFullScreen
                                                  : ControlGlyph::enterFullScreen);
}

void PlayerControls::setPointerOver(bool over)
{
    m_pointerOver = over;
    decideShown();
}

void PlayerControls::noteActivity()
{
    // Starting a running timer begins its wait anew, so each key extends the stay. It comes before
    // decideShown, which asks whether the timer is active.
    m_linger->start();
    decideShown();
}

void PlayerControls::place(QSize picture)
{
    // In a picture of 640 × 360 the bar lies at (8, 320) and measures 624 × 32.
    setGeometry(kInset, picture.height() - kInset - kBarHeight,
                std::max(picture.width() - 2 * kInset, 0), kBarHeight);
}

void PlayerControls::follow()
{
    const bool playing = m_player.playbackState() == QMediaPlayer::PlayingState;
    m_play->setGlyph(playing ? ControlGlyph::pause : ControlGlyph::play);
    decideShown();
}

void PlayerControls::showTimes()
{
    const qint64 length = std::max<qint64>(m_player.duration(), 0);
    const qint64 at = std::clamp<qint64>(m_player.position(), 0, length);
    // The range is set before the value, since a slider forces its value into the range it has at
    // that moment.
    m_scrubber->setRange(0, int(std::min<qint64>(length, INT_MAX)));
    if (!m_scrubber->isSliderDown())
        m_scrubber->setValue(int(at));
    m_elapsed->setText(playbackTime(at));
    // The time left, with the minus sign of mathematics a player shows it with.
    m_remaining->setText(QChar(0x2212) + playbackTime(length - at));
}

void PlayerControls::decideShown()
{
    const bool playing = m_player.playbackState() == QMediaPlayer::PlayingState;
    // One reason is enough to stay. The open menu and the held scrubber count by themselves,
    // because the pointer may leave the picture while either is in use.
    const bool wanted = !playing || m_pointerOver || m_linger->isActive() ||
                        m_speeds->isVisible() || m_scrubber->isSliderDown();
    m_reveal->set(wanted ? Reveal::State::shown : Reveal::State::hidden);
}

void PlayerControls::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The scrubber takes the room the hidden times give up. With the inset on both sides, the
    // limit of 300 is met by a picture 316 wide.
    const bool roomForTimes = width() >= kTimesWidth;
    m_elapsed->setVisible(roomForTimes);
    m_remaining->setVisible(roomForTimes);
}

void PlayerControls::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBar);
    painter.drawRoundedRect(QRectF(rect()), kRadius, kRadius);
}

} // namespace quillon::ui
