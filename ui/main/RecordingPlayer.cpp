#include "ui/main/RecordingPlayer.h"

#include "core/Executor.h"
#include "recording/VideoAspect.h"
#include "services/L.h"
#include "ui/looks/PaintTimeRole.h"
#include "ui/looks/Palette.h"

#include <QAbstractScrollArea>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QMediaPlayer>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QTimer>
#include <QUrl>
#include <QVideoWidget>
#include <QWheelEvent>

#include <algorithm>

namespace quillon::ui {

namespace {

constexpr int kFadeInMs = 150;
constexpr int kFailurePadding = 20;

// Every player made by a playback, held weakly: a freed player drops out by itself.
std::vector<QPointer<QMediaPlayer>>& registry()
{
    static std::vector<QPointer<QMediaPlayer>> players;
    return players;
}

QAbstractScrollArea* enclosingScrollArea(QWidget* widget)
{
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
    std::erase_if(registry(), [](const QPointer<QMediaPlayer>& player) { return !player; });
    registry().emplace_back(m_player);
    if (!QFileInfo::exists(file)) {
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
        mainExecutor().post([self, aspect] {
            if (!self)
                return;
            if (aspect)
                self->m_aspect = *aspect;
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
    if (m_failed)
        return;
    m_failed = true;
    emit changed();
}

void RecordingPlayback::pauseAll()
{
    for (QMediaPlayer* player : livePlayers())
        if (player->playbackState() == QMediaPlayer::PlayingState)
            player->pause();
}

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
    , m_video(new QVideoWidget(this))
    , m_failure(new QLabel(L(QStringLiteral("main.video.failed")), this))
{
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
    m_video->setAspectRatioMode(Qt::KeepAspectRatio);
    m_video->installEventFilter(this);
    m_playback->player().setVideoOutput(m_video);
    m_failure->setAlignment(Qt::AlignCenter);
    m_failure->setWordWrap(true);
    QFont font = m_failure->font();
    font.setPixelSize(13);
    m_failure->setFont(font);
    m_failure->setContentsMargins(kFailurePadding, 0, kFailurePadding, 0);
    keepRole(*m_failure, QPalette::WindowText, palette::kInkSecondary);
    // The box fades in once its proportions are known.
    auto* opacity = new QGraphicsOpacityEffect(m_video);
    opacity->setOpacity(0);
    m_video->setGraphicsEffect(opacity);
    connect(m_playback, &RecordingPlayback::changed, this, [this, opacity] {
        if (m_playback->sized() && opacity->opacity() == 0) {
            auto* fade = new QPropertyAnimation(opacity, "opacity", this);
            fade->setDuration(kFadeInMs);
            fade->setEasingCurve(QEasingCurve::OutCubic);
            fade->setEndValue(1.0);
            fade->start(QAbstractAnimation::DeleteWhenStopped);
        }
        follow();
    });
    follow();
}

QSize RecordingPlayer::boxSize(int offeredWidth) const
{
    if (m_playback->failed())
        return {offeredWidth, int(kFailureHeight)};
    const double aspect = m_playback->aspect();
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

void RecordingPlayer::follow()
{
    const bool failed = m_playback->failed();
    m_failure->setVisible(failed);
    m_video->setVisible(!failed);
    const QSize box = boxSize(width());
    // Centred in the width offered.
    const QRect area(QPoint((width() - box.width()) / 2, 0), box);
    m_failure->setGeometry(area);
    m_video->setGeometry(area);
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
    const QSize box = boxSize(width());
    const QRectF area(QPointF((width() - box.width()) / 2.0, 0), QSizeF(box));
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(area.adjusted(0.5, 0.5, -0.5, -0.5), kCornerRadius, kCornerRadius);
    painter.fillPath(shape, m_playback->failed() ? palette::kFill.in(*this) : QColor(Qt::black));
    painter.strokePath(shape, QPen(palette::kLine.in(*this), 1));
}

bool RecordingPlayer::eventFilter(QObject* watched, QEvent* event)
{
    // The wheel scrolls the page the player sits in, never the video.
    if (watched == m_video && event->type() == QEvent::Wheel)
        if (QAbstractScrollArea* area = enclosingScrollArea(this)) {
            auto* wheel = static_cast<QWheelEvent*>(event);
            QWheelEvent forwarded(area->viewport()->mapFromGlobal(wheel->globalPosition()),
                                  wheel->globalPosition(), wheel->pixelDelta(), wheel->angleDelta(),
                                  wheel->buttons(), wheel->modifiers(), wheel->phase(),
                                  wheel->inverted());
            QCoreApplication::sendEvent(area->viewport(), &forwarded);
            return true;
        }
    return QWidget::eventFilter(watched, event);
}

void RecordingPlayer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_focused)
        return;
    m_focused = true;
    QTimer::singleShot(0, m_video, [video = QPointer<QVideoWidget>(m_video)] {
        if (video && video->isVisible())
            video->setFocus(Qt::OtherFocusReason);
    });
}

void RecordingPlayer::hideEvent(QHideEvent* event)
{
    m_playback->player().pause();
    QWidget::hideEvent(event);
}

} // namespace quillon::ui
