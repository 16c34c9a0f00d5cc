// The program's ducker through its port: every call it makes to the audio outputs waits on the
// sound server, so none may run on the main thread; a duck and its restore still take effect,
// and the restore of a quit is done when it returns.

#include "app/DuckerAdapter.h"

#include "core/Executor.h"
#include "core/ScopedOverride.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimAudioOutputs.h"
#include "recording/AudioDucker.h"
#include "tests/support/EventLoopWaits.h"

#include <QCoreApplication>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace quillon::app {
namespace {

using platform::sim::SimAudioOutputs;

// Simulated outputs (another program plays on the built-in speakers) that count the calls made on the main thread.
class WatchedOutputs : public SimAudioOutputs
{
public:
    int callsOnMainThread() const { return m_onMain; }

    std::vector<platform::AudioDevice> devices() override
    {
        note();
        return SimAudioOutputs::devices();
    }
    std::optional<QString> defaultOutputUid() override
    {
        note();
        return SimAudioOutputs::defaultOutputUid();
    }
    std::optional<float> volume(const QString& uid) override
    {
        note();
        return SimAudioOutputs::volume(uid);
    }
    bool setVolume(const QString& uid, float volume) override
    {
        note();
        return SimAudioOutputs::setVolume(uid, volume);
    }
    std::optional<bool> muted(const QString& uid) override
    {
        note();
        return SimAudioOutputs::muted(uid);
    }
    bool setMuted(const QString& uid, bool muted) override
    {
        note();
        return SimAudioOutputs::setMuted(uid, muted);
    }
    std::optional<std::vector<platform::PlayingProcess>> playingProcesses() override
    {
        note();
        return SimAudioOutputs::playingProcesses();
    }

private:
    void note()
    {
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++m_onMain;
    }

    std::atomic<int> m_onMain = 0;
};

class DuckerAdapterTest : public ::testing::Test
{
protected:
    std::optional<bool> speakersMuted() { return m_outputs.device(kSpeakers)->muted; }

    const QString kSpeakers = QStringLiteral("sim-speakers");
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
    WatchedOutputs m_outputs;
    platform::ScopedAudioOutputs m_useOutputs{m_outputs};
    // The ducker in place, as the application's services put one, on a queue of its own.
    SerialQueue m_duckerQueue{AudioDucker::kQueueLabel};
    AudioDucker m_ducker{m_duckerQueue};
    ScopedOverride<AudioDucker> m_useDucker{m_ducker};
};

TEST_F(DuckerAdapterTest, DucksAndRestoresWithNoCallOnTheMainThread)
{
    DuckerAdapter ducker;
    ducker.duck(0);
    ASSERT_TRUE(testing::waitUntil([&] { return speakersMuted() == true; }))
        << "the speakers, playing another program's sound, were never muted";
    ducker.restore();
    ASSERT_TRUE(testing::waitUntil([&] { return speakersMuted() == false; }))
        << "the speakers were never put back";
    EXPECT_EQ(m_outputs.callsOnMainThread(), 0);
}

TEST_F(DuckerAdapterTest, TheRestoreOfAQuitIsDoneWhenItReturns)
{
    DuckerAdapter ducker;
    ducker.duck(0);
    ASSERT_TRUE(testing::waitUntil([&] { return speakersMuted() == true; }));
    ducker.restoreAtQuit(testing::kDeadlineMs / 1000.0);
    EXPECT_EQ(speakersMuted(), false);
    EXPECT_EQ(m_outputs.callsOnMainThread(), 0);
}

} // namespace
} // namespace quillon::app
