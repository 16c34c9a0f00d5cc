#include "speech/WhisperHost.h"

#include "speech/LocalModel.h"

#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "tests/speech/ScriptedRecognizer.h"
#include "tests/support/RunTask.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

using quillon::testing::runInVirtualTime;

class CountingRecognizer : public quillon::testing::ScriptedRecognizer
{
public:
    void unload() override { ++unloads; }
    int unloads = 0;
};

class WhisperHostTest : public ::testing::Test
{
protected:
    WhisperHost::Factory factory()
    {
        return [this](const QString&) -> whisper::Result<LocalRecognizerPtr> {
            ++creations;
            if (failNext) {
                failNext = false;
                return whisper::Error{"cannot load"};
            }
            made.push_back(std::make_shared<CountingRecognizer>());
            return LocalRecognizerPtr(made.back());
        };
    }

    Task<LocalRecognizerPtr> loadOrNull()
    {
        try {
            co_return co_await host.load();
        } catch (const std::exception&) {
            co_return nullptr;
        }
    }

    Task<int> unloadTask()
    {
        co_await host.unload();
        co_return 0;
    }

    std::shared_ptr<platform::MemoryDefaults> store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings{store};
    VirtualTime time;
    int creations = 0;
    bool failNext = false;
    std::vector<std::shared_ptr<CountingRecognizer>> made;
    WhisperHost host{factory()};
};

TEST_F(WhisperHostTest, TwoLoadsShareOneCreation)
{
    auto first = std::make_shared<quillon::testing::TaskOutcome<LocalRecognizerPtr>>();
    spawn(mainExecutor(), quillon::testing::captureOutcome(loadOrNull(), first));
    auto second = runInVirtualTime(time, loadOrNull());
    ASSERT_TRUE(second->done);
    EXPECT_EQ(creations, 1);
    EXPECT_EQ(second->get(), made.front());
    EXPECT_EQ(first->get(), made.front());
    EXPECT_TRUE(host.hasRecognizer());
}

TEST_F(WhisperHostTest, AFailedLoadLeavesNothingAndTheNextLoadTriesAgain)
{
    failNext = true;
    EXPECT_EQ(runInVirtualTime(time, loadOrNull())->get(), nullptr);
    EXPECT_FALSE(host.hasRecognizer());
    EXPECT_NE(runInVirtualTime(time, loadOrNull())->get(), nullptr);
    EXPECT_EQ(creations, 2);
}

TEST_F(WhisperHostTest, AnUnloadDuringALoadWaitsAndUnloadsItsResult)
{
    auto loading = std::make_shared<quillon::testing::TaskOutcome<LocalRecognizerPtr>>();
    spawn(mainExecutor(), quillon::testing::captureOutcome(loadOrNull(), loading));
    auto unloaded = runInVirtualTime(time, unloadTask());
    ASSERT_TRUE(unloaded->done);
    ASSERT_TRUE(loading->done);
    EXPECT_EQ(loading->get(), made.front()); // the loader still got its recogniser
    EXPECT_EQ(made.front()->unloads, 1);
    EXPECT_FALSE(host.hasRecognizer());
}

TEST_F(WhisperHostTest, UnloadWithNothingLoadedDoesNothing)
{
    ASSERT_TRUE(runInVirtualTime(time, unloadTask())->done);
    EXPECT_EQ(creations, 0);
}

TEST_F(WhisperHostTest, PrewarmNeedsTheModelAndANewKey)
{
    // No model on disk: nothing to pre-warm.
    auto prewarm = [this]() -> Task<int> {
        co_await host.prewarmOnce();
        co_return 0;
    };
    ASSERT_TRUE(runInVirtualTime(time, prewarm())->done);
    EXPECT_EQ(creations, 0);
    EXPECT_FALSE(store->string(QStringLiteral("prewarmedModel")));
}

TEST_F(WhisperHostTest, WarmUpInCloudModeWithoutTheModelStartsNothing)
{
    host.warmUp();
    time.advance(1);
    EXPECT_EQ(creations, 0);
    EXPECT_FALSE(LocalModel::isDownloading());
}

TEST(WhisperHostLabel, DownloadTextWhileTheModelIsMissing)
{
    auto store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings{store};
    EXPECT_EQ(WhisperHost::progressLabel(), "Downloading the on-device model…");
    EXPECT_TRUE(
        WhisperHost::prewarmKey().endsWith(u"|openai_whisper-large-v3-v20240930_turbo_632MB"));
}

} // namespace
} // namespace quillon
