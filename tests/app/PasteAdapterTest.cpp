// The paste adapter hands a finished result to the paste controller. The chat editors' payload
// of a result with screenshots reads the session video's length and, when the session has no
// cover yet, decodes a frame of it: none of that may hold up the main thread.
#include "app/PasteAdapter.h"

#include "paste/PasteController.h"
#include "platform/RecordedMedia.h"
#include "platform/sim/SimMediaDuration.h"
#include "services/SessionStore.h"
#include "tests/support/RunTask.h"
#include "tests/support/SimPasteDesktop.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace quillon::app {
namespace {

// The video's frames, noting whether one was decoded on the main thread.
class FrameSource : public platform::RecordedMedia
{
public:
    mutable std::atomic<int> frames{0};
    mutable std::atomic<int> onMainThread{0};

    bool hasAudioTrack(const QString&) const override { return false; }
    platform::AudioTracks audioTracks(const QString&) const override { return {}; }
    std::optional<QImage> frameAt(const QString&, double, double) const override
    {
        ++frames;
        if (QThread::currentThread() == QCoreApplication::instance()->thread())
            ++onMainThread;
        QImage frame(16, 9, QImage::Format_RGB32);
        frame.fill(Qt::green);
        return frame;
    }
};

Task<bool> deliver(PasteAdapter& adapter, QString text, QString folder)
{
    co_await adapter.setResult(text, folder);
    co_return true;
}

TEST(PasteAdapter, TheResultsVideoCoverIsMadeOffTheMainThread)
{
    testing::SimPasteDesktop desktop;
    platform::settings()->setBool("attachVideo", true);
    QTemporaryDir session;
    QImage shot(20, 10, QImage::Format_RGB32);
    shot.fill(Qt::red);
    ASSERT_TRUE(shot.save(session.filePath("1.jpg"), "JPEG"));
    const QString video = sessionVideo(session.path());
    {
        QFile file(video);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("a video");
    }
    platform::sim::SimMediaDuration durations;
    durations.setSeconds(video, 4);
    platform::ScopedMediaDuration useDurations{durations};
    FrameSource frames;
    platform::ScopedRecordedMedia useFrames{frames};
    PasteAdapter adapter(PasteController::make(desktop.board));

    const QString text = "Look here (" + session.filePath("1.jpg") + ")";
    EXPECT_TRUE(testing::runOnMainLoop(deliver(adapter, text, session.path()))->get());
    EXPECT_EQ(frames.frames.load(), 1);
    EXPECT_EQ(frames.onMainThread.load(), 0);
    EXPECT_TRUE(QFileInfo::exists(session.filePath("cover.jpg")));
}

} // namespace
} // namespace quillon::app
