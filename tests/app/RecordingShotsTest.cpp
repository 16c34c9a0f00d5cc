// A recording's shot takers in the record the tracker reads: there while the recording runs, gone
// with its takers, so that no screen frame of a finished recording stays to the next one; and
// the display they leave out is the recorded one, wherever the pointer went since key-down.
#include "app/RecordingAdapter.h"
#include "app/TrackingAdapter.h"

#include "core/VirtualTime.h"
#include "platform/Defaults.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimDisplays.h"
#include "platform/sim/SimMicrophone.h"
#include "pointing/LiveShots.h"
#include "recording/ScreenShots.h"
#include "tests/recording/AudioSignals.h"
#include "tests/support/RunTask.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace quillon::app {
namespace {

class RecordingShotsTest : public ::testing::Test
{
protected:
    std::shared_ptr<RecordingShots> m_trackers = std::make_shared<RecordingShots>();
    RecorderRecording m_recording{m_trackers};
    QTemporaryDir m_folder;
};

TEST_F(RecordingShotsTest, TheTakersEndTakesTheLiveShotsWithThem)
{
    std::unique_ptr<ShotTakers> takers = m_recording.makeShotTakers(m_folder.path());
    const std::weak_ptr<LiveShots> live = takers->liveShots();
    ASSERT_FALSE(live.expired());
    EXPECT_EQ(m_trackers->live, live.lock()) << "the tracker reads them while recording";

    takers.reset();
    EXPECT_FALSE(m_trackers->live);
    EXPECT_FALSE(m_trackers->stills);
    EXPECT_TRUE(live.expired());
}

TEST_F(RecordingShotsTest, AnEarlierRecordingsEndLeavesTheNextOnesShots)
{
    std::unique_ptr<ShotTakers> earlier = m_recording.makeShotTakers(m_folder.path());
    const std::unique_ptr<ShotTakers> next = m_recording.makeShotTakers(m_folder.path());
    earlier.reset();
    EXPECT_EQ(m_trackers->live, next->liveShots());
}

// Two displays side by side and a third mirroring the left one; the microphone plays a tone.
class RecordedDisplayTest : public RecordingShotsTest
{
protected:
    void SetUp() override
    {
        m_displays.setDisplays({
            {.id = 1, .name = QStringLiteral("Left"), .bounds = QRectF(0, 0, 640, 480),
             .isMain = true},
            {.id = 2, .name = QStringLiteral("Right"), .bounds = QRectF(640, 0, 800, 600)},
            {.id = 3, .name = QStringLiteral("Mirror"), .bounds = QRectF(0, 0, 640, 480)},
        });
        const QString wav = QDir(m_folder.path()).filePath(QStringLiteral("tone.wav"));
        ASSERT_TRUE(quillon::testing::writeWav(wav, quillon::testing::tone(5, 440, 0.5f, 44100),
                                               44100));
        m_microphone.setWav(QStringLiteral("sim-mic"), wav);
    }

    VirtualTime m_time;
    platform::sim::SimDisplays m_displays;
    platform::ScopedDisplays m_useDisplays{m_displays};
    platform::sim::SimMicrophone m_microphone;
    platform::ScopedMicrophone m_useMicrophone{m_microphone};
    platform::ScopedSettings m_settings{std::make_shared<platform::MemoryDefaults>()};
};

// The stills are of the other displays as the recorder films: not of the filmed one, wherever the
// pointer went since, and not of one that mirrors it, whose picture the video already holds.
TEST_F(RecordedDisplayTest, TheStillsAreOfTheOtherDisplaysButNoneMirroringTheFilmedOne)
{
    std::unique_ptr<ScreenRecording> recording = m_recording.makeRecording();
    const QString video = QDir(m_folder.path()).filePath(QStringLiteral("rec.mp4"));
    const auto started =
        quillon::testing::runInVirtualTime(m_time, recording->start(video, QPointF(100, 100)),
                                           30, 0.01);
    ASSERT_TRUE(started->done && started->value && started->value->ok());
    ASSERT_EQ(recording->displayName(), QStringLiteral("Left"));

    m_displays.setPointer(QPointF(900, 100));
    const std::unique_ptr<ShotTakers> takers = m_recording.makeShotTakers(m_folder.path());

    ASSERT_TRUE(m_trackers->recorded);
    EXPECT_EQ(m_trackers->recorded->id, 1u) << "the tracker's display is the filmed one";
    ASSERT_TRUE(m_trackers->stills);
    std::vector<platform::DisplayId> stills;
    for (const OtherScreen& screen : m_trackers->stills->screens())
        stills.push_back(screen.id);
    EXPECT_EQ(stills, std::vector<platform::DisplayId>{2})
        << "stills of the display under the pointer, none of the filmed one or its mirror";

    ASSERT_TRUE(quillon::testing::runInVirtualTime(m_time, recording->stop(), 30, 0.01)->done);
}

} // namespace
} // namespace quillon::app
