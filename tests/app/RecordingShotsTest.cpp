// A recording's shot takers in the record the tracker reads: there while the recording runs, gone
// with its takers, so that no screen frame of a finished recording stays to the next one.
#include "app/RecordingAdapter.h"

#include "pointing/LiveShots.h"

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

} // namespace
} // namespace quillon::app
