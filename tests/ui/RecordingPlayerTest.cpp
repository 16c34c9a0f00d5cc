#include "ui/main/RecordingPlayer.h"

#include "recording/Mp4Writer.h"
#include "recording/VideoAspect.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QMediaPlayer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <QVideoWidget>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;
using Autoplay = RecordingPlayback::Autoplay;

namespace {

enum class Sound { none, silence };

// A recording of the given size and length, written as the recorder writes its own.
QString recording(const QString& folder, QSize size, double seconds = 2, Sound sound = Sound::none)
{
    const QString path = folder + "/rec.mp4";
    auto opened = Mp4Writer::open(path, {.videoSize = size}, 0);
    EXPECT_TRUE(opened);
    if (!opened)
        return path;
    Mp4Writer& writer = **opened;
    QImage frame(size, QImage::Format_RGB32);
    for (int i = 0; i < seconds * 15; ++i) {
        frame.fill(QColor::fromHsv(i * 12 % 360, 200, 200));
        writer.appendVideo(frame, i / 15.0);
    }
    if (sound == Sound::silence) {
        constexpr int kRate = 48000;
        const platform::AudioFormat format{kRate, 1, platform::SampleType::Int16};
        writer.appendAudio({format, QByteArray(int(seconds * kRate) * 2, '\0'), 0});
    }
    EXPECT_TRUE(writer.finish(seconds));
    return path;
}

bool waitUntil(const std::function<bool()>& done, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

TEST(VideoAspect, TheDisplayMatrixTurnsTheTrack)
{
    const struct
    {
        QSize natural;
        double degrees;
        std::optional<double> aspect;
    } cases[] = {
        {{1920, 1080}, 0, 1920.0 / 1080},   {{1920, 1080}, 90, 1080.0 / 1920},
        {{1920, 1080}, -90, 1080.0 / 1920}, {{1920, 1080}, 180, 1920.0 / 1080},
        {{0, 1080}, 0, std::nullopt},       {{1920, 0}, 90, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.degrees);
        const std::optional<double> aspect = displayAspect(c.natural, c.degrees);
        ASSERT_EQ(aspect.has_value(), c.aspect.has_value());
        if (aspect) {
            EXPECT_NEAR(*aspect, *c.aspect, 1e-9);
        }
    }
}

class RecordingPlayerTest : public ::testing::Test
{
protected:
    QTemporaryDir m_dir;
};

TEST_F(RecordingPlayerTest, AMissingFileFailsAtOnceAndNothingPlays)
{
    RecordingPlayer player(m_dir.path() + "/rec.mp4", Autoplay::on);
    EXPECT_TRUE(player.playback().failed());
    EXPECT_NE(player.playback().player().playbackState(), QMediaPlayer::PlayingState);
    EXPECT_EQ(player.boxSize(500), QSize(500, 64));
    player.resize(500, 64);
    EXPECT_TRUE(player.findChild<QLabel*>()->isVisibleTo(&player));
    EXPECT_FALSE(player.findChild<QVideoWidget*>()->isVisibleTo(&player));
}

TEST_F(RecordingPlayerTest, TheBoxTakesTheVideosProportionsAndIsNeverTallerThan360)
{
    RecordingPlayer player(recording(m_dir.path(), {320, 180}), Autoplay::off);
    EXPECT_DOUBLE_EQ(player.playback().aspect(), RecordingPlayback::kDefaultAspect);
    ASSERT_TRUE(waitUntil([&] { return player.playback().sized(); }));
    EXPECT_NEAR(player.playback().aspect(), 16.0 / 9, 1e-9);
    EXPECT_FALSE(player.playback().failed());
    EXPECT_EQ(player.boxSize(1000), QSize(640, 360)) << "a 16:9 box is at most 640 wide";
    EXPECT_EQ(player.boxSize(320), QSize(320, 180));
    EXPECT_NE(player.playback().player().playbackState(), QMediaPlayer::PlayingState)
        << "without autoplay the player waits for the user";
}

// The recorder writes its file in half-second fragments: the player still learns its whole
// length, not where its last fragment begins.
TEST_F(RecordingPlayerTest, TheRecordersFileShowsItsWholeLength)
{
    RecordingPlayback playback(recording(m_dir.path(), {320, 180}, 2.8, Sound::silence),
                               Autoplay::off);
    const QMediaPlayer& player = playback.player();
    ASSERT_TRUE(waitUntil([&] { return player.duration() > 0; }));
    EXPECT_NEAR(double(player.duration()), 2800, 100);
    EXPECT_FALSE(playback.failed());
}

TEST_F(RecordingPlayerTest, PauseAllPausesThePlayingPlayersOnly)
{
    const QString file = recording(m_dir.path(), {320, 180});
    RecordingPlayback playing(file, Autoplay::on);
    RecordingPlayback waiting(file, Autoplay::off);
    ASSERT_TRUE(
        waitUntil([&] { return playing.player().playbackState() == QMediaPlayer::PlayingState; }));
    const auto live = RecordingPlayback::livePlayers();
    EXPECT_NE(std::find(live.begin(), live.end(), &playing.player()), live.end());
    RecordingPlayback::pauseAll();
    EXPECT_EQ(playing.player().playbackState(), QMediaPlayer::PausedState);
    EXPECT_EQ(waiting.player().playbackState(), QMediaPlayer::StoppedState);
    {
        RecordingPlayback gone(file, Autoplay::off);
    }
    EXPECT_EQ(RecordingPlayback::livePlayers().size(), live.size()) << "a freed player drops out";
}

TEST_F(RecordingPlayerTest, TheWheelOverTheVideoScrollsThePage)
{
    QScrollArea page;
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* player = new RecordingPlayer(recording(m_dir.path(), {320, 180}), Autoplay::off);
    column->addWidget(player);
    column->addSpacing(2000);
    page.setWidget(content);
    page.setWidgetResizable(true);
    page.resize(400, 300);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return player->playback().sized(); }));
    QApplication::processEvents();
    auto* video = player->findChild<QVideoWidget*>();
    ASSERT_NE(video, nullptr);
    const QPoint inside = video->rect().center();
    QWheelEvent wheel(inside, video->mapToGlobal(inside), {}, {0, -240}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(video, &wheel);
    EXPECT_GT(page.verticalScrollBar()->value(), 0);
    EXPECT_EQ(player->playback().player().position(), 0);
}

} // namespace
