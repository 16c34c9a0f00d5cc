/*
 * Runs jobs on small pools and checks that each index is handled once, how many threads take part
 * and at what niceness. The width and priority tests share one probe, which holds every piece
 * until all have started, so the set of thread ids it returns shows the real width. FullWidth and
 * Background act through scope, so the order of the blocks is part of each test.
 */
#include "platform/whisper/ComputePool.h"

#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <set>
#include <thread>

namespace quillon::whisper {
namespace {

TEST(ComputePool, RunsEveryIndexOnceEvenWithSeveralSubmitters)
{
    ComputePool pool(4);
    std::vector<std::atomic<int>> hits(1000);
    auto submit = [&] {
        // Two submitters of 50 rounds each make 100 hits per index.
        for (int round = 0; round < 50; ++round)
            pool.parallelFor(hits.size(), [&](std::size_t i) { hits[i].fetch_add(1); });
    };
    std::thread other(submit);
    submit();
    other.join();
    for (const auto& count : hits)
        ASSERT_EQ(count.load(), 100);
}

struct JobThreads
{
    std::set<std::thread::id> threads;
    // The niceness of the threads besides the one that handed the job out.
    std::set<int> workerNiceness;
};

// The threads one job of `count` pieces ran on, each piece waiting (within a hang guard) until
// `count` pieces have started, so that no thread can take two while others are free.
JobThreads threadsOfOneJob(ComputePool& pool, std::size_t count)
{
    std::mutex lock;
    JobThreads seen;
    const std::thread::id caller = std::this_thread::get_id();
    std::atomic<std::size_t> started{0};
    pool.parallelFor(count, [&](std::size_t) {
        {
            std::lock_guard guard(lock);
            seen.threads.insert(std::this_thread::get_id());
            if (std::this_thread::get_id() != caller)
                seen.workerNiceness.insert(getpriority(PRIO_PROCESS, static_cast<id_t>(gettid())));
        }
        // Counted after the lock is released: a piece that waited while holding it would keep the
        // others from starting until the guard ran out.
        ++started;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (started.load() < count && std::chrono::steady_clock::now() < giveUp)
            std::this_thread::yield();
    });
    return seen;
}

TEST(ComputePool, AFullWidthHolderWidensJobsToEveryThreadUntilItGoes)
{
    ComputePool pool(2, 6);
    EXPECT_EQ(pool.threadCount(), 2);
    EXPECT_EQ(pool.fullThreadCount(), 6);
    // With two threads, six pieces can never all be started and waiting, so the first ones sit out
    // the two-second guard.
    EXPECT_LE(threadsOfOneJob(pool, 6).threads.size(), 2u);
    {
        ComputePool::FullWidth keyUp(pool);
        {
            ComputePool::FullWidth another(pool);
        }
        EXPECT_EQ(pool.threadCount(), 6) << "the width fell while a holder remained";
        EXPECT_EQ(threadsOfOneJob(pool, 6).threads.size(), 6u);
    }
    EXPECT_EQ(pool.threadCount(), 2);
    EXPECT_LE(threadsOfOneJob(pool, 6).threads.size(), 2u);
    std::atomic<int> hits{0};
    pool.parallelFor(1000, [&](std::size_t) { ++hits; });
    EXPECT_EQ(hits.load(), 1000);
}

TEST(ComputePool, BackgroundJobsRunOnEveryThreadAtALowPriorityUntilTheUserWaits)
{
    ComputePool pool(2, 6);
    const int ours = getpriority(PRIO_PROCESS, static_cast<id_t>(gettid()));
    // Niceness stops at 19: from 0 the workers go to 10, from 12 to 19 and not 22.
    const std::set<int> lower{std::min(ours + 10, 19)};
    const std::set<int> usual{ours};
    {
        ComputePool::Background whileSpeaking;
        const JobThreads background = threadsOfOneJob(pool, 6);
        EXPECT_EQ(background.threads.size(), 6u) << "a background job kept to the light share";
        EXPECT_EQ(background.workerNiceness, lower);
        // Another thread's jobs are not in the background.
        std::thread other([&] { EXPECT_EQ(threadsOfOneJob(pool, 2).workerNiceness, usual); });
        other.join();
        // Background is still in scope here, so this shows that a full-width holder overrides it.
        ComputePool::FullWidth keyUp(pool);
        const JobThreads waitedFor = threadsOfOneJob(pool, 6);
        EXPECT_EQ(waitedFor.threads.size(), 6u);
        EXPECT_EQ(waitedFor.workerNiceness, usual) << "the user's wait ran at the low priority";
    }
    EXPECT_EQ(threadsOfOneJob(pool, 2).workerNiceness, usual);
}

TEST(ComputePool, CountsEachPhysicalCoreOnce)
{
    const int cores = ComputePool::physicalCoreCount();
    EXPECT_GE(cores, 1);
    // hardware_concurrency may return 0 when it is unknown; the floor of 1 keeps the bound
    // reachable.
    EXPECT_LE(unsigned(cores), std::max(1u, std::thread::hardware_concurrency()));
}

} // namespace
} // namespace quillon::whisper
