/*
 * Encodes short MP4 files into a temporary folder and drives the recording player with them,
 * checking playback state, controls, geometry and drawn pixels. Media work is asynchronous, so
 * tests turn the event loop through waitUntil until a size, duration or state appears, and assert
 * after that. Tests on RecordingPlayerTest build a player or a bare playback themselves, while
 * those on PlayerOnScreen call open() first, because the fixture's helpers go through the player
 * it stores. Where a fade matters, a virtual clock or reduced motion takes the place of real time.
 */
#include "ui/main/RecordingPlayer.h"

#include "recording/Mp4Writer.h"
#include "recording/VideoAspect.h"
#include "services/L.h"
#include "tests/support/VirtualAnimationClock.h"
#include "tests/ui/ReducedMotion.h"
#include "ui/looks/Reveal.h"
#include "ui/main/PlayerControls.h"
#include "ui/main/VideoFrameView.h"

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
#include <QMenu>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::ui;
using Autoplay = RecordingPlayback::Autoplay;

namespace {

enum class Sound { none, silence };

// A recording of the given size and length, written as the recorder writes its own.
QString recording(const QString& folder, QSize size, double seconds = 2, Sound sound = Sound::none)
{
    // The name is fixed, so a second call with the same folder writes to the same path. A test
    // that needs two players makes one file and gives it to both.
    const QString path = folder + "/rec.mp4";
    auto opened = Mp4Writer::open(path, {.videoSize = size}, 0);
    EXPECT_TRUE(opened);
    // EXPECT_TRUE does not end the function, and gtest's ASSERT macros need a void one, so this
    // return is what keeps a failed open from being dereferenced below.
    if (!opened)
        return path;
    Mp4Writer& writer = **opened;
    QImage frame(size, QImage::Format_RGB32);
    // Fifteen frames a second: 2 seconds give 30 frames, the last at 29/15 = 1.93 s, and 2.8
    // seconds give 42. The last frame thus begins before the end, and finish() is told the full
    // length.
    for (int i = 0; i < seconds * 15; ++i) {
        // The hue moves 12 degrees a frame and wraps after 30. The strong saturation is what the
        // test of the drawn picture looks for in its screenshot.
        frame.fill(QColor::fromHsv(i * 12 % 360, 200, 200));
        writer.appendVideo(frame, i / 15.0);
    }
    if (sound == Sound::silence) {
        constexpr int kRate = 48000;
        const platform::AudioFormat format{kRate, 1, platform::SampleType::Int16};
        // One channel of 16-bit samples takes 2 bytes a sample, so 2.8 s at 48000 Hz is 134400
        // samples or 268800 bytes. The cast rounds to whole samples before doubling, which keeps
        // the byte count even.
        writer.appendAudio({format, QByteArray(int(seconds * kRate) * 2, '\0'), 0});
    }
    EXPECT_TRUE(writer.finish(seconds));
    return path;
}

// Polls done() between short turns of the event loop and evaluates it once more at the end, so a
// condition met during the last turn still counts. The predicate runs repeatedly and should have
// no side effects. If it already holds, no events are processed.
bool waitUntil(const std::function<bool()>& done, int limitMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < limitMs)
        QApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// A quarter turn either way swaps the sides, so 1920 by 1080 becomes 0.5625 instead of 1.778,
// while a half turn changes nothing. A zero width or height gives no aspect at all.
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
        // Both optionals must agree before the block below dereferences the two of them after
        // testing only one.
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
    // No event loop turn lies between construction and this check, so the failure has to be known
    // when the constructor returns.
    EXPECT_TRUE(player.playback().failed());
    EXPECT_NE(player.playback().player().playbackState(), QMediaPlayer::PlayingState);
    EXPECT_EQ(player.boxSize(500), QSize(500, 64));
    player.resize(500, 64);
    // The search stays among direct children so that a label inside the controls is not found
    // instead. The player is never shown here, hence isVisibleTo, which asks whether the child
    // would show along with it.
    EXPECT_TRUE(player.findChild<QLabel*>(QString(), Qt::FindDirectChildrenOnly)
                    ->isVisibleTo(&player));
    EXPECT_FALSE(player.stage().isVisibleTo(&player));
}

TEST_F(RecordingPlayerTest, TheBoxTakesTheVideosProportionsAndIsNeverTallerThan360)
{
    RecordingPlayer player(recording(m_dir.path(), {320, 180}), Autoplay::off);
    // This has to come before the first wait: until the event loop has delivered the video's size,
    // the default aspect stands in for it.
    EXPECT_DOUBLE_EQ(player.playback().aspect(), RecordingPlayback::kDefaultAspect);
    ASSERT_TRUE(waitUntil([&] { return player.playback().sized(); }));
    EXPECT_NEAR(player.playback().aspect(), 16.0 / 9, 1e-9);
    EXPECT_FALSE(player.playback().failed());
    // At 1000 wide a 16:9 picture would be 562 high, so the 360 limit decides and the width
    // follows as 360 * 16 / 9 = 640. At 320 wide the height is 180, and the width decides.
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
    // 2.8 s ends inside a half-second fragment. A length read from where the last one begins would
    // be 2500, well outside the 100 ms allowed.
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
    // The second player never started, so it must still be stopped. Paused would mean that
    // pauseAll touched players that were not playing.
    EXPECT_EQ(waiting.player().playbackState(), QMediaPlayer::StoppedState);
    {
        // The inner scope ends this player's life before the list is counted again, and the count
        // must match the one taken before it existed.
        RecordingPlayback gone(file, Autoplay::off);
    }
    EXPECT_EQ(RecordingPlayback::livePlayers().size(), live.size()) << "a freed player drops out";
}

TEST_F(RecordingPlayerTest, TheWheelOverTheVideoScrollsThePage)
{
    QScrollArea page;
    // The plain pointers have owners: setWidget hands the content to the page, and the layout
    // makes the player a child of the content, so everything goes with the page.
    auto* content = new QWidget;
    auto* column = new QVBoxLayout(content);
    auto* player = new RecordingPlayer(recording(m_dir.path(), {320, 180}), Autoplay::off);
    column->addWidget(player);
    // The extra height makes the content taller than the 300 high page. Without it the scroll bar
    // would have no range to move in.
    column->addSpacing(2000);
    page.setWidget(content);
    page.setWidgetResizable(true);
    page.resize(400, 300);
    page.show();
    ASSERT_TRUE(waitUntil([&] { return player->playback().sized(); }));
    QApplication::processEvents();
    VideoFrameView* video = &player->stage();
    const QPoint inside = video->rect().center();
    // An angle delta of 120 is one notch of a common wheel, so -240 is two notches down.
    QWheelEvent wheel(inside, video->mapToGlobal(inside), {}, {0, -240}, Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    // The event goes to the video itself. Qt passes a wheel event on to the parent when a widget
    // ignores it, and that is how it can reach the scroll area; the position check below shows
    // that it was not taken as a seek.
    QApplication::sendEvent(video, &wheel);
    EXPECT_GT(page.verticalScrollBar()->value(), 0);
    EXPECT_EQ(player->playback().player().position(), 0);
}

// A player on screen in a window of its own, for the tests that press its controls.
class PlayerOnScreen : public RecordingPlayerTest
{
protected:
    // Must run before the other helpers, which dereference m_player. The window becomes the
    // player's parent and owns it. Failures are only recorded, since a function that returns a
    // reference cannot use ASSERT.
    RecordingPlayer& open(const QString& file, Autoplay autoplay)
    {
        m_player = new RecordingPlayer(file, autoplay, &m_window);
        // 480 by 270 is 16:9 and under the 360 height limit, so the video's box fills the window
        // exactly. The control bar test computes its expected geometry from these two numbers.
        m_player->resize(480, 270);
        m_window.resize(480, 270);
        m_window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&m_window));
        EXPECT_TRUE(waitUntil([&] { return m_player->playback().sized(); }));
        return *m_player;
    }
    QMediaPlayer& media() const { return m_player->playback().player(); }
    bool waitForState(QMediaPlayer::PlaybackState state) const
    {
        return waitUntil([&] { return media().playbackState() == state; });
    }
    // A null point stands for the widget's centre. QPoint(0, 0) is null too, so the top left
    // corner cannot be asked for.
    void click(QWidget& widget, QPoint at = {}) const
    {
        QTest::mouseClick(&widget, Qt::LeftButton, {}, at.isNull() ? widget.rect().center() : at);
    }
    // Keys go straight to the stage, whichever widget has the focus and also while the stage is
    // full screen.
    void press(Qt::Key key) const { QTest::keyClick(&m_player->stage(), key); }

    // Destroyed before the base fixture's m_dir, so the player it owns is gone before its file is
    // deleted.
    QWidget m_window;
    RecordingPlayer* m_player = nullptr;
};

TEST_F(PlayerOnScreen, ThePlayButtonPausesAndPlaysAndAnEndedVideoStartsOver)
{
    RecordingPlayer& player = open(recording(m_dir.path(), {320, 180}, 1), Autoplay::on);
    ControlButton& button = *player.controls().playButton();
    ASSERT_TRUE(waitForState(QMediaPlayer::PlayingState));
    EXPECT_EQ(button.glyph(), ControlGlyph::pause);
    EXPECT_EQ(button.toolTip(), L(QStringLiteral("main.video.pause")));
    click(button);
    ASSERT_TRUE(waitForState(QMediaPlayer::PausedState));
    EXPECT_EQ(button.glyph(), ControlGlyph::play);
    EXPECT_EQ(button.toolTip(), L(QStringLiteral("main.video.play")));
    click(button);
    ASSERT_TRUE(waitForState(QMediaPlayer::PlayingState));
    // At its end the video stops on its last picture; play starts it again from the beginning.
    ASSERT_TRUE(waitUntil([&] { return media().playbackState() != QMediaPlayer::PlayingState; }));
    EXPECT_EQ(button.glyph(), ControlGlyph::play);
    click(button);
    ASSERT_TRUE(waitForState(QMediaPlayer::PlayingState));
    // The video lasts about 1000 ms. Playing on from its end would read close to that, while a
    // restart is still below 900 when the state changes.
    EXPECT_LT(media().position(), 900) << "replayed from the start, not from its end";
}

TEST_F(PlayerOnScreen, TheScrubberShowsThePlaceAndMovesTheVideoThere)
{
    RecordingPlayer& player = open(recording(m_dir.path(), {320, 180}, 4), Autoplay::off);
    ASSERT_TRUE(waitUntil([&] { return media().duration() > 0; }));
    Scrubber& scrubber = *player.controls().scrubber();
    EXPECT_EQ(scrubber.maximum(), media().duration());
    const int x = int(scrubber.width() * 0.75);
    click(scrubber, {x, scrubber.height() / 2});
    const qint64 wanted = scrubber.valueAt(x);
    // The click at three quarters of the width should mean about 3000 of 4000 ms, give or take
    // 240.
    EXPECT_NEAR(double(wanted), 0.75 * double(media().duration()), 0.06 * double(media().duration()));
    ASSERT_TRUE(waitUntil([&] { return std::abs(media().position() - wanted) < 150; }))
        << media().position() << " instead of " << wanted;
    // The scrubber keeps the exact value clicked, although the media position is only required to
    // come within 150 ms of it.
    EXPECT_EQ(scrubber.value(), wanted);
}

TEST_F(PlayerOnScreen, TheSpeedsAreOfferedAndTheChosenOneIsPlayed)
{
    RecordingPlayer& player = open(recording(m_dir.path(), {320, 180}), Autoplay::off);
    const PlayerControls& controls = player.controls();
    QStringList offered;
    QString checked;
    for (const QAction* action : controls.speedMenu()->actions()) {
        offered << action->text();
        if (action->isChecked())
            checked = action->text();
    }
    EXPECT_EQ(offered, QStringList({"0.5×", "1×", "1.25×", "1.5×", "2×"}));
    EXPECT_EQ(checked, "1×");
    EXPECT_EQ(controls.speedButton()->text(), "1×");
    // Index 3 is 1.5× and index 1 is 1× in the list checked above. trigger() chooses the action
    // without opening the menu.
    controls.speedMenu()->actions().at(3)->trigger();
    EXPECT_DOUBLE_EQ(media().playbackRate(), 1.5);
    EXPECT_EQ(controls.speedButton()->text(), "1.5×");
    EXPECT_TRUE(controls.speedMenu()->actions().at(3)->isChecked());
    EXPECT_FALSE(controls.speedMenu()->actions().at(1)->isChecked());
}

TEST_F(PlayerOnScreen, FullScreenAndBackWithTheButtonOrEscape)
{
    RecordingPlayer& player = open(recording(m_dir.path(), {320, 180}), Autoplay::off);
    ControlButton& toggle = *player.controls().fullScreenButton();
    EXPECT_EQ(toggle.toolTip(), L(QStringLiteral("main.video.fullScreen")));
    // Both ways out run on the same player, so the second round also shows that leaving full
    // screen restored enough to enter it again.
    for (const bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape ? "Escape" : "button");
        click(toggle);
        ASSERT_TRUE(player.fullScreen());
        // The player's own flag changes with the click, but the window state is waited for
        // separately.
        ASSERT_TRUE(waitUntil([&] { return player.stage().isFullScreen(); }));
        EXPECT_EQ(toggle.glyph(), ControlGlyph::exitFullScreen);
        EXPECT_EQ(toggle.toolTip(), L(QStringLiteral("main.video.exitFullScreen")));
        if (byEscape)
            press(Qt::Key_Escape);
        else
            click(toggle);
        EXPECT_FALSE(player.fullScreen());
        EXPECT_EQ(player.stage().window(), &m_window);
        EXPECT_EQ(player.stage().size(), player.boxSize(player.width()));
        EXPECT_EQ(toggle.glyph(), ControlGlyph::enterFullScreen);
    }
}

TEST_F(PlayerOnScreen, TheKeysPlayPauseAndMoveTheVideo)
{
    // With 12 seconds of video and a start at 6000, the steps aim near 11000, 6000 and 1000, so
    // neither end cuts a step short.
    open(recording(m_dir.path(), {160, 90}, 12), Autoplay::off);
    ASSERT_TRUE(waitUntil([&] { return media().duration() > 0; }));
    media().setPosition(6000);
    ASSERT_TRUE(waitUntil([&] { return std::abs(media().position() - 6000) < 150; }));
    const struct
    {
        Qt::Key key;
        qint64 moved;
    } steps[] = {{Qt::Key_Right, 5000}, {Qt::Key_Left, -5000}, {Qt::Key_Left, -5000}};
    for (const auto& step : steps) {
        SCOPED_TRACE(step.key);
        // Each step starts from the position actually reached, so the 150 ms tolerance of one seek
        // does not add up over the next.
        const qint64 from = media().position();
        const qint64 to = std::clamp<qint64>(from + step.moved, 0, media().duration());
        press(step.key);
        EXPECT_TRUE(waitUntil([&] { return std::abs(media().position() - to) < 150; }))
            << media().position() << " instead of " << to;
    }
    for (const Qt::Key key : {Qt::Key_Space, Qt::Key_K}) {
        SCOPED_TRACE(key);
        press(key);
        ASSERT_TRUE(waitForState(QMediaPlayer::PlayingState));
        press(key);
        ASSERT_TRUE(waitForState(QMediaPlayer::PausedState));
    }
}

TEST_F(PlayerOnScreen, TheControlsFadeInWhenThePointerComesOverAPlayingVideo)
{
    RecordingPlayer& player = open(recording(m_dir.path(), {320, 180}, 8), Autoplay::on);
    ASSERT_TRUE(waitForState(QMediaPlayer::PlayingState));
    Reveal& controls = player.controls().reveal();
    QEvent enter(QEvent::Enter);
    QEvent leave(QEvent::Leave);
    // Enter and leave events are sent by hand, which makes the test independent of where the real
    // pointer is.
    QApplication::sendEvent(&player.stage(), &leave);
    ASSERT_TRUE(waitUntil([&] { return !player.controls().isVisible(); }))
        << "playing with the pointer away, the controls go";
    // Created only after the fade-out above has been waited for in real time; from here on the
    // fade-in is stepped by the test.
    quillon::testing::VirtualAnimationClock clock;
    QApplication::sendEvent(&player.stage(), &enter);
    EXPECT_EQ(controls.state(), Reveal::State::shown);
    // 0.2 s along an ease-out curve.
    clock.play({{0, 0}, {100, 0.75}, {200, 1}}, [&](const auto& frame) {
        SCOPED_TRACE(frame.atMs);
        // Half way through the 200 ms the curve gives 1 - (1 - 0.5)² = 0.75, three quarters of the
        // fade.
        EXPECT_NEAR(controls.amount(), frame.amount, 0.02);
    });
    QApplication::sendEvent(&player.stage(), &leave);
    {
        quillon::testing::ReducedMotion reduced;
        QApplication::sendEvent(&player.stage(), &enter);
        QApplication::sendEvent(&player.stage(), &leave);
        // The clock is not stepped between the leave event and this check, so the amount has to
        // drop to 0 without any animation.
        EXPECT_DOUBLE_EQ(controls.amount(), 0) << "with reduced motion at once";
    }
    EXPECT_FALSE(player.controls().isVisible()) << "hidden, the controls take no clicks";
}

// The bar lies over the picture's bottom edge, 8 in from its sides, with the play glyph in white.
TEST_F(PlayerOnScreen, TheControlBarIsDrawnOverThePicture)
{
    const quillon::testing::ReducedMotion reduced;
    RecordingPlayer& player = open(recording(m_dir.path(), {320, 180}, 2), Autoplay::on);
    ASSERT_TRUE(waitForState(QMediaPlayer::PlayingState));
    click(*player.controls().playButton());
    ASSERT_TRUE(waitForState(QMediaPlayer::PausedState));
    ASSERT_TRUE(waitUntil([&] { return !player.stage().pictureRect().isEmpty(); }));
    QApplication::processEvents();
    const QImage shot = player.stage().grab().toImage();
    const QRect bar = player.controls().geometry();
    EXPECT_EQ(bar, QRect(8, 270 - 8 - 32, 480 - 16, 32));
    const QColor barFill = shot.pixelColor(bar.center().x(), bar.top() + 3);
    EXPECT_LT(barFill.lightness(), 90) << "a dark bar";
    // The button's geometry is relative to the controls. Adding the bar's corner turns it into
    // stage coordinates, which the screenshot uses.
    const QRect play = player.controls().playButton()->geometry().translated(bar.topLeft());
    const QColor glyph = shot.pixelColor(play.left() + 11, play.center().y());
    EXPECT_GT(glyph.lightness(), 180) << "the play triangle in white, a little see-through";
    // This point is far above the bar, whose top is at 230. The frames are filled with saturation
    // 200, so a bound of 100 leaves room for what video encoding does to colours.
    const QColor picture = shot.pixelColor(240, 60);
    EXPECT_GT(picture.saturation(), 100) << "the recording's coloured frame above the bar";
}

} // namespace
