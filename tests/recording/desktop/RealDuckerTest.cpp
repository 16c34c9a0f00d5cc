// The ducker on the real headless desktop: the PulseAudio null sink, read back through libpulse.

#include "platform/AudioOutputs.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "recording/AudioDucker.h"

#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

namespace quillon {
namespace {

void serveEventLoop(double seconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(seconds * 1000), &loop, &QEventLoop::quit);
    loop.exec();
}

class RealDuckerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        sink = *platform::audioOutputs().defaultOutputUid();
        ASSERT_EQ(sink, QStringLiteral("quillon_test"));
        ASSERT_TRUE(platform::audioOutputs().setVolume(sink, 0.8f));
    }
    void TearDown() override
    {
        if (player.state() != QProcess::NotRunning) {
            player.kill();
            player.waitForFinished(5000);
        }
    }
    void play()
    {
        player.start(QStringLiteral("paplay"), {QStringLiteral("-d"), sink, QStringLiteral("--raw"),
                                                QStringLiteral("/dev/zero")});
        ASSERT_TRUE(player.waitForStarted(5000));
        // The stream shows up once the player has connected.
        for (int i = 0; i < 50 && ducker.otherAudioPlaying() != AudioDucker::Playing::Yes; ++i)
            serveEventLoop(0.05);
    }

    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    QString sink;
    QProcess player;
    AudioDucker ducker;
};

TEST_F(RealDuckerTest, NothingPlayingMeansNoDuck)
{
    EXPECT_EQ(ducker.otherAudioPlaying(), AudioDucker::Playing::No);
    ducker.duck(0.1);
    serveEventLoop(0.5);
    EXPECT_NEAR(*platform::audioOutputs().volume(sink), 0.8f, 0.001);
    ducker.restore();
}

TEST_F(RealDuckerTest, LowersAPlayingSinkAndRestoresIt)
{
    play();
    ASSERT_EQ(ducker.otherAudioPlaying(), AudioDucker::Playing::Yes);
    AudioDucker::saveMode(AudioDucker::Mode::Lower);
    ducker.duck(0.1);
    serveEventLoop(0.6);
    EXPECT_NEAR(*platform::audioOutputs().volume(sink), 0.2f, 0.01);
    ducker.restore();
    EXPECT_NEAR(*platform::audioOutputs().volume(sink), 0.8f, 0.01);
    EXPECT_FALSE(AudioDucker::storedSaved());
}

TEST_F(RealDuckerTest, AVirtualSinkIsMutedInAutoMode)
{
    play();
    ducker.duck(0.1);
    serveEventLoop(0.4);
    EXPECT_EQ(platform::audioOutputs().muted(sink), true);
    ducker.restore();
    EXPECT_EQ(platform::audioOutputs().muted(sink), false);
    EXPECT_NEAR(*platform::audioOutputs().volume(sink), 0.8f, 0.01);
}

} // namespace
} // namespace quillon
