/*
 * Tests the host that owns the on-device recogniser: sharing one load, retrying after a failure,
 * unloading, and warming up. The fixture gives the host a factory that counts its calls, can fail
 * once on request, and keeps each recogniser it makes. Tests run the host's tasks in virtual time
 * and then compare those counts with what the host says it holds.
 */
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

// Counts unloads, so a test can see that the recogniser itself was told to unload and not merely
// dropped.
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
        return [this](const QString&) -> Result<LocalRecognizerPtr> {
            ++m_creations;
            if (m_failNext) {
                // Cleared before returning, so one request fails one load and the next succeeds.
                m_failNext = false;
                return Error{ErrorKind::Unreadable, QStringLiteral("cannot load")};
            }
            // The fixture keeps its own reference, so a test can still read the unload count after
            // the host has let go of the recogniser.
            m_made.push_back(std::make_shared<CountingRecognizer>());
            return LocalRecognizerPtr(m_made.back());
        };
    }

    // Turns a failed load into null, so tests can compare plain pointers.
    Task<LocalRecognizerPtr> loadOrNull() { co_return (co_await m_host.load()).valueOr(nullptr); }

    // The 0 only gives the task a result; tests look at whether it is done.
    Task<int> unloadTask()
    {
        co_await m_host.unload();
        co_return 0;
    }

    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
    VirtualTime m_time;
    int m_creations = 0;
    bool m_failNext = false;
    std::vector<std::shared_ptr<CountingRecognizer>> m_made;
    // Declared last because the factory uses the members above: they exist before the host does
    // and outlive it.
    WhisperHost m_host{factory()};
};

TEST_F(WhisperHostTest, TwoLoadsShareOneCreation)
{
    auto first = std::make_shared<quillon::testing::TaskOutcome<LocalRecognizerPtr>>();
    // Starts the first load without waiting for it, so the second is requested before the first
    // has been awaited. Both must get the one recogniser made.
    spawn(mainExecutor(), quillon::testing::captureOutcome(loadOrNull(), first));
    auto second = runInVirtualTime(m_time, loadOrNull());
    ASSERT_TRUE(second->done);
    EXPECT_EQ(m_creations, 1);
    EXPECT_EQ(second->get(), m_made.front());
    EXPECT_EQ(first->get(), m_made.front());
    EXPECT_TRUE(m_host.hasRecognizer());
}

TEST_F(WhisperHostTest, AFailedLoadLeavesNothingAndTheNextLoadTriesAgain)
{
    m_failNext = true;
    EXPECT_EQ(runInVirtualTime(m_time, loadOrNull())->get(), nullptr);
    EXPECT_FALSE(m_host.hasRecognizer());
    EXPECT_NE(runInVirtualTime(m_time, loadOrNull())->get(), nullptr);
    // One failed creation and one good one: the failure was not kept as the answer for later
    // loads.
    EXPECT_EQ(m_creations, 2);
}

TEST_F(WhisperHostTest, AnUnloadDuringALoadWaitsAndUnloadsItsResult)
{
    auto loading = std::make_shared<quillon::testing::TaskOutcome<LocalRecognizerPtr>>();
    spawn(mainExecutor(), quillon::testing::captureOutcome(loadOrNull(), loading));
    // The load has been started but not awaited when the unload is asked for. The unload must let
    // it finish and then unload what it made, or the model would stay in memory after an unload
    // that reported being done.
    auto unloaded = runInVirtualTime(m_time, unloadTask());
    ASSERT_TRUE(unloaded->done);
    ASSERT_TRUE(loading->done);
    EXPECT_EQ(loading->get(), m_made.front()); // the loader still got its recogniser
    EXPECT_EQ(m_made.front()->unloads, 1);
    EXPECT_FALSE(m_host.hasRecognizer());
}

TEST_F(WhisperHostTest, UnloadWithNothingLoadedDoesNothing)
{
    ASSERT_TRUE(runInVirtualTime(m_time, unloadTask())->done);
    // An unload must not load a model just to have something to unload.
    EXPECT_EQ(m_creations, 0);
}

TEST_F(WhisperHostTest, PrewarmNeedsTheModelAndANewKey)
{
    // No model on disk: nothing to pre-warm.
    auto prewarm = [this]() -> Task<int> {
        co_await m_host.prewarmOnce();
        co_return 0;
    };
    ASSERT_TRUE(runInVirtualTime(m_time, prewarm())->done);
    EXPECT_EQ(m_creations, 0);
    // No key is stored, so this run does not pass for a completed pre-warm.
    EXPECT_FALSE(m_store->string(QStringLiteral("prewarmedModel")));
}

TEST_F(WhisperHostTest, WarmUpInCloudModeWithoutTheModelStartsNothing)
{
    m_host.warmUp();
    // warmUp returns without a task to wait for, so the clock is moved on to let work it might
    // have started show up in the checks.
    m_time.advance(1);
    EXPECT_EQ(m_creations, 0);
    EXPECT_FALSE(LocalModel::isDownloading());
}

TEST(WhisperHostLabel, DownloadTextWhileTheModelIsMissing)
{
    auto store = std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings settings{store};
    EXPECT_EQ(WhisperHost::progressLabel(), "Downloading the on-device model…");
    // Only the end of the key is compared: the model's name after a bar. The part in front is left
    // open.
    EXPECT_TRUE(
        WhisperHost::prewarmKey().endsWith(u"|openai_whisper-large-v3-v20240930_turbo_632MB"));
}

} // namespace
} // namespace quillon
