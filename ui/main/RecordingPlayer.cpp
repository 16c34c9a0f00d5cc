/*
 * Shows one recording in a page and plays it, inline or full screen. RecordingPlayback owns the
 * media player and its sound, and emits `changed` when playing fails or the proportions have been
 * read; RecordingPlayer answers by laying itself out anew in follow(). The picture and its
 * controls sit together on the stage, which moves between the box in the page and a window of its
 * own, so playback carries on across the switch. Keys, pointer, wheel and closing reach the player
 * through an event filter on the stage. The registry of media players lets pauseAll reach those of
 * other playbacks too.
 */
#include "ui/main/RecordingPlayer.h"

#include "core/Executor.h"
#include "recording/VideoAspect.h"
#include "services/L.h"
#include "ui/looks/PaintTimeRole.h"
#include "ui/looks/Palette.h"
#include "ui/looks/Reveal.h"
#include "ui/main/PlayerControls.h"
#include "ui/main/VideoFrameView.h"

#include <QAbstractScrollArea>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QUrl>
#include <QWheelEvent>

#include <algorithm>

namespace quillon::ui {

namespace {

constexpr std::chrono::milliseconds kFadeIn{150};
constexpr int kFailurePadding = 20;

// Every player made by a playback, held weakly: a freed player drops out by itself.
std::vector<QPointer<QMediaPlayer>>& registry()
{
    static std::vector<QPointer<QMediaPlayer>> players;
    return players;
}

QAbstractScrollArea* enclosingScrollArea(QWidget* widget)
{
    // The search starts at the parent and ends at the nearest scroll area; null when the widget
    // sits in none.
    for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(parent))
            return area;
    return nullptr;
}

} // namespace

RecordingPlayback::RecordingPlayback(const QString& file, Autoplay autoplay, QObject* parent)
    : QObject(parent)
    , m_player(new QMediaPlayer(this))
    , m_audio(new QAudioOutput(this))
{
    m_player->setAudioOutput(m_audio);
    // Entries of freed players are dropped whenever a new one is added, so the list does not grow
    // with each recording opened.
    std::erase_if(registry(), [](const QPointer<QMediaPlayer>& player) { return !player; });
    registry().emplace_back(m_player);
    if (!QFileInfo::exists(file)) {
        // Nothing is emitted, as nobody can be connected during construction; the owner has to
        // read failed() itself. The player stays without a source and is not started.
        m_failed = true;
        return;
    }
    m_player->setSource(QUrl::fromLocalFile(file));
    connect(m_player, &QMediaPlayer::errorOccurred, this, [this] { fail(); });
    // At the end the player stays on the last picture instead of going back to the start.
    connect(m_player, &QMediaPlayer::mediaStatusChanged, this,
            [this](QMediaPlayer::MediaStatus status) {
                if (status == QMediaPlayer::EndOfMedia)
                    m_player->pause();
            });
    // The proportions are read off the main thread; a playback gone meanwhile gets nothing.
    pool().post([file, self = QPointer<RecordingPlayback>(this)] {
        const std::optional<double> aspect = videoDisplayAspect(file);
        // `self` is tested only back on the main thread, where the playback lives, so it cannot be
        // destroyed between the test and its use.
        mainExecutor().post([self, aspect] {
            if (!self)
                return;
            if (aspect)
                self->m_aspect = *aspect;
            // Set even when no proportions could be read: the box then appears with the aspect
            // m_aspect already had, instead of staying hidden.
            self->m_sized = true;
            emit self->changed();
        });
    });
    if (autoplay == Autoplay::on)
        m_player->play();
}

RecordingPlayback::~RecordingPlayback() = default;

void RecordingPlayback::fail()
{
    // Only the first failure is announced; further errors from the same player change nothing.
    if (m_failed)
        return;
    m_failed = true;
    emit changed();
}

void RecordingPlayback::pauseAll()
{
    // The loop runs over a copy of the list, so a change to the registry while a player pauses
    // does not disturb it.
    for (QMediaPlayer* player : livePlayers())
        if (player->playbackState() == QMediaPlayer::PlayingState)
            player->pause();
}

// The pointers are plain ones, good for use at once; a player may be freed any time after.
std::vector<QMediaPlayer*> RecordingPlayback::livePlayers()
{
    std::vector<QMediaPlayer*> players;
    for (const QPointer<QMediaPlayer>& player : registry())
        if (player)
            players.push_back(player);
    return players;
}

RecordingPlayer::RecordingPlayer(const QString& file, RecordingPlayback::Autoplay autoplay,
                                 QWidget* parent)
    : QWidget(parent)
    , m_playback(new RecordingPlayback(file, autoplay, this))
    , m_box(new QWidget(this))
    , m_stage(new VideoFrameView(m_box))
    , m_controls(new PlayerControls(m_playback->player(), [this] { toggleFullScreen(); },
                                    m_stage))
    , m_failure(new QLabel(L(QStringLiteral("main.video.failed")), this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The layout asks heightForWidth for the height, so the box keeps the video's proportions as
    // the page's width changes.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_stage->setFocusPolicy(Qt::StrongFocus);
    // Without tracking, moves would arrive only while a button is held, and the controls would
    // miss a pointer moving over the picture.
    m_stage->setMouseTracking(true);
    m_stage->setAccessibleName(L(QStringLiteral("main.action.playVideo")));
    m_stage->installEventFilter(this);
    m_playback->player().setVideoSink(m_stage->sink());
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    QFont font = m_failure->font();
    font.setPixelSize(13);
    m_failure->setFont(font);
    m_failure->setContentsMargins(kFailurePadding, 0, kFailurePadding, 0);
    keepRole(*m_failure, QPalette::WindowText, palette::kInkSecondary);
    // The box fades in once its proportions are known.
    m_appear = new Reveal(*m_box, Reveal::Motion{.in = kFadeIn, .curve = QEasingCurve::OutCubic},
                          Reveal::State::hidden);
    connect(m_playback, &RecordingPlayback::changed, this, [this] {
        // The reveal is set before follow(), which shows the box only when the reveal's state is
        // already `shown`.
        if (m_playback->sized())
            m_appear->set(Reveal::State::shown);
        follow();
    });
    follow();
}

RecordingPlayer::~RecordingPlayer()
{
    // Full screen, the stage is a window of its own and goes with the player.
    if (m_stage->parentWidget() != m_box)
        delete m_stage;
}

QSize RecordingPlayer::boxSize(int offeredWidth) const
{
    if (m_playback->failed())
        return {offeredWidth, int(kFailureHeight)};
    const double aspect = m_playback->aspect();
    // The width is held to what gives a height of kMaximumHeight, so a tall video becomes narrower
    // instead of being cut. An aspect of 2 with 640 offered gives 640 × 320, if that height is
    // allowed. The aspect must be above zero, as the height is found by dividing by it.
    const double width = std::min(double(offeredWidth), aspect * kMaximumHeight);
    return {int(std::lround(width)), int(std::lround(width / aspect))};
}

int RecordingPlayer::heightForWidth(int width) const
{
    return boxSize(width).height();
}

QSize RecordingPlayer::sizeHint() const
{
    return boxSize(640);
}

bool RecordingPlayer::fullScreen() const
{
    // No flag is kept: the stage is a window exactly while it is out of the box.
    return m_stage->isWindow();
}

void RecordingPlayer::toggleFullScreen()
{
    if (m_playback->failed())
        return;
    if (!fullScreen()) {
        // setParent hides a widget, which is why both branches show the stage again afterwards.
        // The controls are its children and go with it.
        m_stage->setParent(nullptr, Qt::Window);
        m_stage->setFrame(VideoFrameView::Frame::plain);
        m_stage->setWindowTitle(window()->windowTitle());
        m_stage->showFullScreen();
        m_controls->setScreen(PlayerControls::Screen::full);
    } else {
        m_stage->setParent(m_box);
        m_stage->setFrame(VideoFrameView::Frame::rounded);
        m_controls->setScreen(PlayerControls::Screen::inline_);
        m_stage->show();
    }
    m_stage->activateWindow();
    // The player's keys are heard only while the stage has the focus, which the change of parent
    // can lose.
    m_stage->setFocus(Qt::OtherFocusReason);
    follow();
}

void RecordingPlayer::follow()
{
    const bool failed = m_playback->failed();
    m_failure->setVisible(failed);
    m_box->setVisible(!failed && m_appear->state() == Reveal::State::shown);
    const QSize box = boxSize(width());
    // Centred in the width offered.
    const QRect area(QPoint((width() - box.width()) / 2, 0), box);
    m_failure->setGeometry(area);
    m_box->setGeometry(area);
    // Full screen, the stage keeps the size of its own window; back inline, this puts it into the
    // box again.
    if (!fullScreen())
        m_stage->setGeometry(QRect(QPoint(), box));
    // Comes after the stage has its geometry, as the bar is laid out from the stage's size.
    m_controls->place(m_stage->size());
    // The wanted height depends on the aspect and on failure, which the layout cannot see changing
    // by itself.
    updateGeometry();
    update();
}

void RecordingPlayer::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    follow();
}

void RecordingPlayer::paintEvent(QPaintEvent*)
{
    // The failure box; or, while the video is away full screen, the empty black box it left.
    const bool failed = m_playback->failed();
    if (!failed && !fullScreen())
        return;
    const QSize box = boxSize(width());
    const QRectF area(QPointF((width() - box.width()) / 2.0, 0), QSizeF(box));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    // Half a pixel in from each edge, the outline one pixel wide covers whole pixels and stays
    // sharp.
    shape.addRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, failed ? palette::kFill.in(*this) : QColor(Qt::black));
    painter.strokePath(shape, QPen(palette::kLine.in(*this), 1));
}

bool RecordingPlayer::handleKey(const QKeyEvent& key)
{
    // Combinations with these modifiers are left for shortcuts elsewhere; Shift alone does not
    // stop a key.
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    switch (key.key()) {
    case Qt::Key_Space:
    case Qt::Key_K:
        m_controls->togglePlaying();
        break;
    case Qt::Key_Left:
        m_controls->skip(-PlayerControls::kStepMs);
        break;
    case Qt::Key_Right:
        m_controls->skip(PlayerControls::kStepMs);
        break;
    case Qt::Key_F:
        toggleFullScreen();
        break;
    case Qt::Key_Escape:
        // Inline, Escape is passed on unhandled, so what surrounds the player can use it.
        if (!fullScreen())
            return false;
        toggleFullScreen();
        break;
    default:
        return false;
    }
    // Reached only for keys the player used; other keys do not bring the controls back.
    m_controls->noteActivity();
    return true;
}

bool RecordingPlayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_stage)
        return QWidget::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::KeyPress:
        return handleKey(static_cast<QKeyEvent&>(*event));
    // Accepting this event tells Qt to deliver the key as an ordinary press instead of firing a
    // shortcut, and the press then reaches handleKey.
    case QEvent::ShortcutOverride:
        // Escape and space belong to the player while it has the keyboard: the sheet's own
        // Escape closes it only when the player is inline.
        if (const auto& key = static_cast<QKeyEvent&>(*event);
            key.key() == Qt::Key_Space || (key.key() == Qt::Key_Escape && fullScreen()))
            event->accept();
        return false;
    case QEvent::Enter:
    case QEvent::MouseMove:
        m_controls->setPointerOver(true);
        return false;
    case QEvent::Leave:
        m_controls->setPointerOver(false);
        return false;
    case QEvent::Close:
        // The window manager closing the full-screen window brings the video back inline.
        if (fullScreen()) {
            // Ignoring the event refuses the close, and returning true keeps the stage from
            // handling it and accepting it after all.
            event->ignore();
            toggleFullScreen();
            return true;
        }
        return false;
    case QEvent::Wheel:
        // The wheel scrolls the page the player sits in, never the video.
        if (QAbstractScrollArea* area = fullScreen() ? nullptr : enclosingScrollArea(this)) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            // The event is built anew because its local position must be in the viewport's
            // coordinates; the rest is carried over, so touchpad phases and pixel steps still
            // scroll smoothly.
            QWheelEvent forwarded(area->viewport()->mapFromGlobal(wheel->globalPosition()),
                                  wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                                  wheel->buttons(), wheel->modifiers(), wheel->phase(),
                                  wheel->inverted());
            QCoreApplication::sendEvent(area->viewport(), &forwarded);
            return true;
        }
        return false;
    default:
        return false;
    }
}

void RecordingPlayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    // The player takes the keyboard once, the first time it is shown, and never again by itself.
    QTimer::singleShot(0, m_stage, [this, shownIn = QPointer<QWidget>(window())] {
        if (shownIn && window() == shownIn)
            m_stage->setFocus(Qt::OtherFocusReason);
    });
}

void RecordingPlayer::hideEvent(QHideEvent* event)
{
    // A player out of view falls silent, and showing it again does not resume it.
    m_playback->player().pause();
    QWidget::hideEvent(event);
}

} // namespace quillon::ui
