// The token store while the keychain waits for the user: an unlock prompt can take minutes, and
// no reader of the token may wait for it.
#include "account/AccessTokenStore.h"
#include "platform/Keychain.h"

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

TEST(AccessTokenStore, NoReaderWaitsForTheKeychainsPrompt)
{
    struct Case
    {
        const char* name;
        std::function<void(AccessTokenStore&)> write;
        std::optional<QString> readMeanwhile;
    };
    const std::vector<Case> cases{
        {"a sign-in stores its token", [](AccessTokenStore& s) { s.hold().save("new"); }, "new"},
        {"a sign-out deletes it", [](AccessTokenStore& s) { s.hold().remove(); }, std::nullopt},
    };
    for (const Case& row : cases) {
        SCOPED_TRACE(row.name);
        PromptingKeychain keychain;
        platform::ScopedKeychain scoped(keychain);
        AccessTokenStore store;
        store.hold().save("old");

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

} // namespace
