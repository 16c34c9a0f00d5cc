// The ducker on the real headless desktop: the PulseAudio null sink, read back through libpulse.

#include "platform/AudioOutputs.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "recording/AudioDucker.h"
#include "tests/support/EventLoopWaits.h"
#include "tests/support/SoundServerStall.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <cmath>
#include <optional>

namespace quillon {
namespace {

using platform::AudioOutputs;
using testing::runEventLoopFor;

// The desktop's real outputs, with the sound server stalled from the moment the first mute is
// asked for until the test resumes it: the mute is sent, and its answer comes too late.
class StalledAtTheMute : public AudioOutputs
{
public:
    // Only a reference is kept, so the real outputs must outlive this object.
    explicit StalledAtTheMute(AudioOutputs& real) : m_real(real) {}

    bool setMuted(const QString& uid, bool muted) override
    {
        // The server is stalled before the request is passed on, so the request meets a server
        // that cannot answer. Unmuting never stalls it, and since m_stall stays set after
        // resume(), neither does a second mute.
        if (muted && !m_stall)
            m_stall.emplace();
        return m_real.setMuted(uid, muted);
    }
    // False until the first mute was asked for, and also if the server could not be stopped; the
    // test checks it so as not to pass without a stall.
    bool stalled() const { return m_stall && m_stall->stalled(); }
    void resume()
    {
        if (m_stall)
            m_stall->resume();
    }

    std::vector<platform::AudioDevice> devices() override { return m_real.devices(); }
    std::optional<QString> defaultOutputUid() override { return m_real.defaultOutputUid(); }
    std::optional<QString> defaultInputUid() override { return m_real.defaultInputUid(); }
    std::optional<float> volume(const QString& uid) override { return m_real.volume(uid); }
    bool volumeSettable(const QString& uid) override { return m_real.volumeSettable(uid); }
    bool setVolume(const QString& uid, float volume) override
    {
        return m_real.setVolume(uid, volume);
    }
    std::optional<bool> muted(const QString& uid) override { return m_real.muted(uid); }
    bool muteSettable(const QString& uid) override { return m_real.muteSettable(uid); }
    std::optional<std::vector<platform::PlayingProcess>> playingProcesses() override
    {
        return m_real.playingProcesses();
    }
    int addDevicesListener(DevicesListener listener) override
    {
        return m_real.addDevicesListener(std::move(listener));
    }
    void removeDevicesListener(int token) override { m_real.removeDevicesListener(token); }

private:
    AudioOutputs& m_real;
    std::optional<testing::SoundServerStall> m_stall;
};

// Each test starts from the null sink at volume 0.8 and has to end there. What is playing comes
// from a separate player process, so the ducker sees it as other audio.
class RealDuckerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_sink = *platform::audioOutputs().defaultOutputUid();
        // Checked before any volume is changed: on a desktop with another default output the test
        // stops here and leaves that output alone.
        ASSERT_EQ(m_sink, QStringLiteral("quillon_test"));
        ASSERT_TRUE(platform::audioOutputs().setVolume(m_sink, 0.8f));
    }
    void TearDown() override
    {
        // Waits for the player to be gone after the kill, since a stream that lingers would count
        // as playing audio in the next test.
        if (m_player.state() != QProcess::NotRunning) {
            m_player.kill();
            m_player.waitForFinished(testing::kDeadlineMs);
        }
    }
    void play()
    {
        // /dev/zero never ends, so the stream lasts until the player is killed, and it is silent.
        // An open stream is enough to count as playing.
        m_player.start(
            QStringLiteral("paplay"),
            {QStringLiteral("-d"), m_sink, QStringLiteral("--raw"), QStringLiteral("/dev/zero")});
        // A failed assertion in a helper leaves only the helper, so the tests call play() within
        // ASSERT_NO_FATAL_FAILURE to stop as well.
        ASSERT_TRUE(m_player.waitForStarted(testing::kDeadlineMs));
        // The stream shows up once the player has connected.
        ASSERT_TRUE(testing::waitUntil([this] {
            // Waits on the ducker's own view, because a duck asked for before it sees the stream
            // would leave the sink as it is.
            return m_ducker.otherAudioPlaying() == AudioDucker::Playing::Yes;
        })) << "the player's stream never showed";
    }
    // Whether the sink's volume comes to `volume`; the duck is due a moment after it is asked.
    bool volumeComesTo(float volume) const
    {
        return testing::waitUntil([&] {
            const std::optional<float> now = platform::audioOutputs().volume(m_sink);
            return now && std::abs(*now - volume) <= 0.01f;
        });
    }

    // Settings live in memory, one set per test, so a saved mode or volume neither reaches the
    // user's settings nor carries over. Declared before m_ducker, they are still in force when it
    // is destroyed.
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    QString m_sink;
    QProcess m_player;
    AudioDucker m_ducker;
};

TEST_F(RealDuckerTest, NothingPlayingMeansNoDuck)
{
    EXPECT_EQ(m_ducker.otherAudioPlaying(), AudioDucker::Playing::No);
    m_ducker.duck(0.1);
    // There is no change to wait for, so the test allows half a second in which a wrong duck would
    // show.
    runEventLoopFor(500);
    EXPECT_NEAR(*platform::audioOutputs().volume(m_sink), 0.8f, 0.001);
    m_ducker.restore();
}

TEST_F(RealDuckerTest, LowersAPlayingSinkAndRestoresIt)
{
    ASSERT_NO_FATAL_FAILURE(play());
    // Saved before the duck is asked for. Without a saved mode the ducker would choose for itself
    // and mute this sink, as the next test shows.
    AudioDucker::saveMode(AudioDucker::Mode::Lower);
    m_ducker.duck(0.1);
    EXPECT_TRUE(volumeComesTo(0.2f)) << platform::audioOutputs().volume(m_sink).value_or(-1);
    m_ducker.restore();
    EXPECT_NEAR(*platform::audioOutputs().volume(m_sink), 0.8f, 0.01);
    // The stored record of what to put back must go with the restore, or it could be applied again
    // later to a sink nobody ducked.
    EXPECT_FALSE(AudioDucker::storedSaved());
}

TEST_F(RealDuckerTest, AVirtualSinkIsMutedInAutoMode)
{
    ASSERT_NO_FATAL_FAILURE(play());
    m_ducker.duck(0.1);
    EXPECT_TRUE(testing::waitUntil([this] {
        // The comparison is with an optional: an output that gives no answer counts as not muted
        // yet, and the wait goes on.
        return platform::audioOutputs().muted(m_sink) == true;
    })) << "the sink was not muted";
    m_ducker.restore();
    EXPECT_EQ(platform::audioOutputs().muted(m_sink), false);
    EXPECT_NEAR(*platform::audioOutputs().volume(m_sink), 0.8f, 0.01);
}

TEST_F(RealDuckerTest, AMuteAnsweredTooLateIsStillUndone)
{
    ASSERT_NO_FATAL_FAILURE(play());
    // Set up after play(), which needs a server that answers. The wrapper is declared before the
    // scope that installs it, so it is uninstalled before it is destroyed.
    StalledAtTheMute outputs(platform::audioOutputs());
    platform::ScopedAudioOutputs stalling(outputs);
    AudioDucker::saveMode(AudioDucker::Mode::Mute);
    m_ducker.apply(AudioDucker::Mode::Mute, false);
    ASSERT_TRUE(outputs.stalled()) << "the desktop's sound server could not be stopped";
    outputs.resume();
    // The server takes the mute it was sent once it runs again.
    ASSERT_TRUE(testing::waitUntil([&] { return outputs.muted(m_sink) == true; }))
        << "the mute never landed";
    m_ducker.restore();
    EXPECT_EQ(platform::audioOutputs().muted(m_sink), false) << "the late mute was left behind";
    EXPECT_NEAR(*platform::audioOutputs().volume(m_sink), 0.8f, 0.01);
    EXPECT_FALSE(AudioDucker::storedSaved());
}

} // namespace
} // namespace quillon
