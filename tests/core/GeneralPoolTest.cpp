#include "core/GeneralPool.h"

#include "tests/support/EventLoopWaits.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <semaphore>

using namespace quillon;

// A scoped pool is the one pool() reaches for its scope. At its end, work that outlives the
// bound finishes on the kept pool instead of holding up the scope's end (a test main's exit) for
// as long as it runs.
TEST(ScopedGeneralPool, WorkStillRunningAtItsEndFinishesOnTheKeptPoolAndTheEndDoesNotWaitForIt)
{
    Executor* const outer = &pool();
    auto started = std::make_shared<std::binary_semaphore>(0);
    auto release = std::make_shared<std::binary_semaphore>(0);
    auto finished = std::make_shared<std::atomic<bool>>(false);
    {
        ScopedGeneralPool scoped;
        ASSERT_NE(&pool(), outer);
        pool().post([started, release, finished] {
            started->release();
            release->acquire();
            finished->store(true);
        });
        // Work not started when a pool stops is dropped; this one must be running.
        ASSERT_TRUE(
            started->try_acquire_for(std::chrono::milliseconds(quillon::testing::kDeadlineMs)));
    }
    EXPECT_EQ(&pool(), outer);
    EXPECT_FALSE(finished->load());
    release->release();
    EXPECT_TRUE(quillon::testing::waitUntil([&] { return finished->load(); }));
}
