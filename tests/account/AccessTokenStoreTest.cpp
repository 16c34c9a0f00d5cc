// The token store while the keychain waits for the user: an unlock prompt can take minutes, and
// no reader of the token may wait for it; work that reaches the store from inside a keychain call
// (a keychain that calls back) finds it free.
#include "account/AccessTokenStore.h"
#include "platform/Keychain.h"
#include "platform/sim/SimKeychain.h"
#include "tests/support/DebugLogRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <thread>

using namespace quillon;
using account::AccessTokenStore;

namespace {

// Generous: a reader not answered by then is waiting for the prompt.
constexpr auto kReaderDeadline = std::chrono::seconds(10);

// A keychain whose next write waits for an unlock prompt until the test answers it.
class PromptingKeychain : public platform::Keychain
{
public:
    void promptAtNextWrite()
    {
        std::lock_guard lock(m_lock);
        m_promptPending = true;
    }
    void awaitPrompt()
    {
        std::unique_lock lock(m_lock);
        m_wake.wait(lock, [this] { return m_prompting; });
    }
    void answerPrompt()
    {
        std::lock_guard lock(m_lock);
        m_prompting = false;
        m_wake.notify_all();
    }

    Result find(const QString&, const QString&, bool) override
    {
        std::lock_guard lock(m_lock);
        if (m_item)
            return {Outcome::Success, 0, m_item};
        return {Outcome::NoItem, 1, {}};
    }
    Result add(const QString&, const QString&, const QByteArray& data, WithoutStore) override
    {
        std::unique_lock lock = prompted();
        m_item = data;
        return {};
    }
    Result update(const QString& service, const QString& account, const QByteArray& data,
                  WithoutStore withoutStore) override
    {
        return add(service, account, data, withoutStore);
    }
    void remove(const QString&, const QString&) override
    {
        std::unique_lock lock = prompted();
        m_item.reset();
    }

private:
    // The keychain's lock, taken once a pending prompt was answered.
    std::unique_lock<std::mutex> prompted()
    {
        std::unique_lock lock(m_lock);
        if (std::exchange(m_promptPending, false)) {
            m_prompting = true;
            m_wake.notify_all();
            m_wake.wait(lock, [this] { return !m_prompting; });
        }
        return lock;
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    // Guarded by m_lock.
    bool m_promptPending = false;
    bool m_prompting = false;
    std::optional<QByteArray> m_item;
};

// A refusal of the keychain goes to the debug log with its status and nothing of the token.
TEST(AccessTokenStore, AKeychainRefusalReachesTheDebugLog)
{
    struct Case
    {
        const char* name;
        std::function<void(AccessTokenStore&)> use;
        QString line;
    };
    const QString refused = QString::number(platform::sim::SimKeychain::kRefusedStatus);
    const std::vector<Case> cases{
        {"a read", [](AccessTokenStore& s) { s.read(); }, "keychain read: " + refused},
        {"a save",
         [](AccessTokenStore& s) { EXPECT_TRUE(s.save("secret-token")->waitFor(kReaderDeadline)); },
         "keychain save: " + refused},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        platform::sim::SimKeychain keychain;
        keychain.setLocked(true);
        platform::ScopedKeychain scoped(keychain);
        AccessTokenStore store;
        quillon::testing::DebugLogRecord log;
        row.use(store);
        EXPECT_EQ(log.lines(), QStringList{row.line});
    }
}

TEST(AccessTokenStore, NoReaderWaitsForTheKeychainsPrompt)
{
    struct Case
    {
        const char* name;
        std::function<void(AccessTokenStore&)> write;
        std::optional<QString> readMeanwhile;
    };
    const std::vector<Case> cases{
        {"a sign-in stores its token", [](AccessTokenStore& s) { s.save("new"); }, "new"},
        {"a sign-out deletes it", [](AccessTokenStore& s) { s.remove(); }, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        PromptingKeychain keychain;
        platform::ScopedKeychain scoped(keychain);
        AccessTokenStore store;
        ASSERT_TRUE(store.save("old")->waitFor(kReaderDeadline));

        keychain.promptAtNextWrite();
        std::thread writer([&] { row.write(store); });
        keychain.awaitPrompt();
        auto reader = std::async(std::launch::async, [&store] { return store.currentToken(); });
        const bool answered = reader.wait_for(kReaderDeadline) == std::future_status::ready;
        keychain.answerPrompt();
        writer.join();
        EXPECT_TRUE(answered) << "the reader waited for the prompt";
        EXPECT_EQ(reader.get(), row.readMeanwhile);
        EXPECT_EQ(store.currentToken(), row.readMeanwhile);
    }
}

// A keychain whose calls run other work of the calling thread while they wait: that work reaches
// the store again.
class NestedLoopKeychain : public platform::Keychain
{
public:
    explicit NestedLoopKeychain(std::optional<QByteArray> item)
        : m_item(std::move(item))
    {
    }
    // Run once, inside the next call.
    void setMeanwhile(std::function<void()> work)
    {
        std::lock_guard held(m_lock);
        m_meanwhile = std::move(work);
    }

    Result find(const QString&, const QString&, bool) override
    {
        waitForTheUser();
        std::lock_guard held(m_lock);
        if (m_item)
            return {Outcome::Success, 0, m_item};
        return {Outcome::NoItem, 1, {}};
    }
    Result add(const QString&, const QString&, const QByteArray& data, WithoutStore) override
    {
        waitForTheUser();
        std::lock_guard held(m_lock);
        m_item = data;
        return {};
    }
    Result update(const QString& service, const QString& account, const QByteArray& data,
                  WithoutStore withoutStore) override
    {
        return add(service, account, data, withoutStore);
    }
    void remove(const QString&, const QString&) override
    {
        waitForTheUser();
        std::lock_guard held(m_lock);
        m_item.reset();
    }
    std::optional<QByteArray> item() const
    {
        std::lock_guard held(m_lock);
        return m_item;
    }

private:
    // The work runs without the lock: it may call the keychain again.
    void waitForTheUser()
    {
        std::function<void()> work;
        {
            std::lock_guard held(m_lock);
            work = std::exchange(m_meanwhile, {});
        }
        if (work)
            work();
    }
    // The store's writes call from its queue, the test from its own thread.
    mutable std::mutex m_lock; // guards m_item and m_meanwhile
    std::optional<QByteArray> m_item;
    std::function<void()> m_meanwhile;
};

TEST(AccessTokenStore, WorkRunWhileTheKeychainWaitsMayUseTheStore)
{
    struct Case
    {
        const char* name;
        std::function<void(AccessTokenStore&)> call;
        std::function<std::optional<QString>(AccessTokenStore&)> meanwhile;
        std::optional<QString> seenMeanwhile;
        std::optional<QString> after; // the store's token and the keychain's item
    };
    const auto read = [](AccessTokenStore& s) { return s.currentToken(); };
    const std::vector<Case> cases{
        {"a read meets a read", read, read, "old", "old"},
        {"a read meets a sign-out", read,
         [](AccessTokenStore& s) {
             s.remove();
             return s.currentToken();
         },
         std::nullopt, std::nullopt},
        {"a sign-in meets a read", [](AccessTokenStore& s) { s.save("new"); }, read, "new", "new"},
        {"a sign-in meets a sign-out", [](AccessTokenStore& s) { s.save("new"); },
         [](AccessTokenStore& s) {
             s.remove();
             return s.currentToken();
         },
         std::nullopt, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        // Left to a call that never returns, should one not.
        auto* keychain = new NestedLoopKeychain(QByteArray("old"));
        auto* store = new AccessTokenStore;
        platform::ScopedKeychain scoped(*keychain);
        std::optional<QString> seen;
        keychain->setMeanwhile([&] { seen = row.meanwhile(*store); });
        auto done = std::make_shared<std::promise<void>>();
        std::future<void> returned = done->get_future();
        std::thread([store, call = row.call, done] {
            call(*store);
            done->set_value();
        }).detach();
        const bool finished = returned.wait_for(kReaderDeadline) == std::future_status::ready;
        ASSERT_TRUE(finished) << "the store waited for itself";
        ASSERT_TRUE(store->finishWrites(kReaderDeadline));
        EXPECT_EQ(seen, row.seenMeanwhile);
        EXPECT_EQ(store->currentToken(), row.after);
        EXPECT_EQ(keychain->item(), row.after ? std::optional(row.after->toUtf8()) : std::nullopt);
        delete store;
        delete keychain;
    }
}

} // namespace
