#include "accessibility/ScreenContextRead.h"

#include "core/VirtualTime.h"

#include <gtest/gtest.h>

namespace quillon {
namespace {

// A read whose operation finishes at a chosen virtual instant.
class KeyDownRead : public ::testing::Test
{
protected:
    VirtualTime m_time;

    std::shared_ptr<ScreenContextRead> readFinishingAfter(double seconds)
    {
        auto finished = std::make_shared<ScreenContext::Read>();
        finished->source = "ax";
        finished->readMs = std::llround(seconds * 1000);
        // The operation waits on a gate the test's clock opens.
        auto gate = std::make_shared<std::atomic<bool>>(false);
        m_time.main().postAfter(Seconds(seconds), [gate] { gate->store(true); });
        return ScreenContextRead::start(
            [this, gate, finished] {
                while (!gate->load())
                    m_time.advance(0.01);
                return *finished;
            },
            m_time.now());
    }
};

TEST_F(KeyDownRead, APassedDeadlineDoesNotWait)
{
    auto reader = readFinishingAfter(1.2);
    const double start = m_time.now();
    EXPECT_FALSE(reader->waitValue(start - 1));
    EXPECT_DOUBLE_EQ(m_time.now(), start);
}

TEST_F(KeyDownRead, AFinishedReadReachesEveryLaterWaiter)
{
    auto reader = readFinishingAfter(0.5);
    const double keyDown = m_time.now();
    const auto early = reader->waitValue(keyDown + 1.6);
    ASSERT_TRUE(early);
    EXPECT_EQ(early->readMs, 500);
    // Long past its deadline, a waiter still gets the stored result.
    m_time.advance(5);
    EXPECT_TRUE(reader->waitValue(keyDown));
}

TEST(KeyDownReadThreads, WaitersWithTheirOwnDeadlines)
{
    std::mutex gateLock;
    std::condition_variable gateOpened;
    bool open = false;
    auto reader = ScreenContextRead::start(
        [&] {
            std::unique_lock lock(gateLock);
            gateOpened.wait(lock, [&] { return open; });
            ScreenContext::Read read;
            read.source = "ocr";
            return read;
        },
        0);
    // The earlier waiter's deadline has passed while the read runs: nothing.
    EXPECT_FALSE(reader->waitValue(currentClock().uptime()));
    {
        std::lock_guard lock(gateLock);
        open = true;
    }
    gateOpened.notify_all();
    // The later one gets the record as soon as the read ends, well before its deadline.
    const auto later = reader->waitValue(currentClock().uptime() + 60);
    ASSERT_TRUE(later);
    EXPECT_EQ(later->source, "ocr");
}

} // namespace
} // namespace quillon
