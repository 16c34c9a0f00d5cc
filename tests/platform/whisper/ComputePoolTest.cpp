#include "platform/whisper/ComputePool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace quillon::whisper {
namespace {

TEST(ComputePool, RunsEveryIndexOnceEvenWithSeveralSubmitters)
{
    ComputePool pool(4);
    std::vector<std::atomic<int>> hits(1000);
    auto submit = [&] {
        for (int round = 0; round < 50; ++round)
            pool.parallelFor(hits.size(), [&](std::size_t i) { hits[i].fetch_add(1); });
    };
    std::thread other(submit);
    submit();
    other.join();
    for (const auto& count : hits)
        ASSERT_EQ(count.load(), 100);
}

} // namespace
} // namespace quillon::whisper
