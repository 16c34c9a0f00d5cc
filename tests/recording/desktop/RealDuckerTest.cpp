// The ducker on the real headless desktop: the PulseAudio null sink, read back through libpulse.

#include "platform/AudioOutputs.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "recording/AudioDucker.h"
#include "tests/support/EventLoopWaits.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace quillon {
namespace {

using testing::runEventLoopFor;

class RealDuckerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sink = *platform::audioOutputs().defaultOutputUid();
        ASSERT_EQ(m_sink, QStringLiteral("quillon_test"));
        ASSERT_TRUE(platform::audioOutputs().setVolume(m_sink, 0.8f));
    }
    void TearDown() override
    {
        if (m_player.state() != QProcess::NotRunning) {
            m_player.kill();
            m_player.waitForFinished(5000);
        }
    }
    void play()
    {
        m_player.start(
            QStringLiteral("paplay"),
            {QStringLiteral("-d"), m_sink, QStringLiteral("--raw"), QStringLiteral("/dev/zero")});
        ASSERT_TRUE(m_player.waitForStarted(5000));
        // The stream shows up once the player has connected.
        for (int i = 0; i < 50 && m_ducker.otherAudioPlaying() != AudioDucker::Playing::Yes; ++i)
            runEventLoopFor(50);
    }

    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    QString m_sink;
    QProcess m_player;
    AudioDucker m_ducker;
};

TEST_F(RealDuckerTest, NothingPlayingMeansNoDuck)
{
    EXPECT_EQ(m_ducker.otherAudioPlaying(), AudioDucker::Playing::No);
    m_ducker.duck(0.1);
    runEventLoopFor(500);
    EXPECT_NEAR(*platform::audioOutputs().volume(m_sink), 0.8f, 0.001);
    m_ducker.restore();
}

TEST_F(RealDuckerTest, LowersAPlayingSinkAndRestoresIt)
{
    play();
    ASSERT_EQ(m_ducker.otherAudioPlaying(), AudioDucker::Playing::Yes);
    AudioDucker::saveMode(AudioDucker::Mode::Lower);
    m_ducker.duck(0.1);
    runEventLoopFor(600);
    EXPECT_NEAR(*platform::audioOutputs().volume(m_sink), 0.2f, 0.01);
    m_ducker.restore();
    EXPECT_NEAR(*platform::audioOutputs().volume(m_sink), 0.8f, 0.01);
    EXPECT_FALSE(AudioDucker::storedSaved());
}

TEST_F(RealDuckerTest, AVirtualSinkIsMutedInAutoMode)
{
    play();
    m_ducker.duck(0.1);
    runEventLoopFor(400);
    EXPECT_EQ(platform::audioOutputs().muted(m_sink), true);
    m_ducker.restore();
    EXPECT_EQ(platform::audioOutputs().muted(m_sink), false);
    EXPECT_NEAR(*platform::audioOutputs().volume(m_sink), 0.8f, 0.01);
}

} // namespace
} // namespace quillon
