// The queue, its drain and the user's choice from many threads at once: the shared state is
// touched from all of them while the drains they start wait on the virtual pool, which the test
// thread then runs; nothing is torn, and the queue file reads back whole.
#include "ContributionFixture.h"

#include "contribution/AbortRecords.h"
#include "contribution/LifeCycle.h"
#include "contribution/QueueDrain.h"
#include "contribution/UploadQueue.h"
#include "core/VirtualTime.h"

#include <QFile>

#include <atomic>
#include <thread>

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::ContributionTest;

namespace {

TEST_F(ContributionTest, QueueDrainAndConsentFromManyThreads)
{
    VirtualTime time;
    QTemporaryDir folder;
    ContributeEnvironment environment;
    environment.queueFile = folder.filePath("queue.json");
    environment.token = [] { return std::optional<QString>("tok"); };
    // The drains find the folders outside the data folder and drop them.
    environment.busy = [] { return false; };
    environment.post = [](QString, JsonObject,
                          std::optional<QString>) -> Task<Backend::Reply<JsonObject>> {
        co_return JsonObject{};
    };
    setConsent(true, std::nullopt);

    constexpr int kThreads = 6;
    constexpr int kRounds = 150;
    std::atomic<int> ready{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t, &ready] {
            ++ready;
            while (ready < kThreads) {
            }
            for (int round = 0; round < kRounds; ++round) {
                const QString dir = QStringLiteral("/q/%1-%2").arg(t).arg(round % 70);
                switch ((t + round) % 5) {
                case 0:
                case 1:
                    addToQueue(dir, currentClock().wallTime() - std::chrono::seconds(300), "c_1",
                               "acct-1", "consent:5");
                    break;
                case 2:
                    (void)recordSession(dir, QStringLiteral("s-%1-%2").arg(t).arg(round));
                    break;
                case 3:
                    spawn(pool(), drainQueue(RunAbortsFirst::no));
                    break;
                default:
                    setConsent(round % 10 != 4, std::nullopt);
                    break;
                }
            }
        });
    for (std::thread& thread : threads)
        thread.join();

    // The trimming and the drains the threads started run now.
    time.advance(1);
    EXPECT_LE(queueSnapshot().size(), std::size_t(kMaxQueueEntries));
    setConsent(false, std::nullopt);
    time.advance(10);
    EXPECT_TRUE(queueSnapshot().empty());
    QFile file(environment.queueFile);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const Result<JsonValue> parsed = parseJson(file.readAll());
    ASSERT_TRUE(parsed);
    EXPECT_TRUE(parsed->toArray().empty());
    // Every stored abort is whole.
    for (const JsonObject& record : abortedSessions()) {
        EXPECT_TRUE(record.value("session").isString());
        EXPECT_TRUE(record.value("contributor").isString());
    }
    store->remove(kAbortsKey);
    // The claim is free again.
    addToQueue("/q/last", currentClock().wallTime() - std::chrono::seconds(300), "c_1", "acct-1",
               "consent:5");
    EXPECT_EQ(takeDueEntries(currentClock().wallTime()).size(), 1u);
    releaseDrainClaim();
    updateQueue(AbortAll::no, AbortRunning::no, [](const QueueEntry&) { return true; });
}

} // namespace
