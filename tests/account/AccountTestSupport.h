#pragma once
// The account's test scene: in-memory settings, a simulated keychain, the backend at a scripted
// transport in virtual time, and a fresh account whose neighbours record what was asked of them.

#include "account/Account.h"
#include "account/AccessTokenStore.h"
#include "account/AccountSettings.h"
#include "core/ScopedInstance.h"
#include "core/VirtualTime.h"
#include "platform/MemoryDefaults.h"
#include "platform/sim/SimKeychain.h"
#include "services/L.h"
#include "services/TestBuild.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/ScriptedTransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace quillon::test {

struct NeighbourLog
{
    int signInPrompts = 0;
    int mainWindowShown = 0;
    int updateChecks = 0;
    int modelDownloads = 0;
    int keychainAlerts = 0;
    bool modelDownloaded = false;
};

class AccountScene
{
public:
    AccountScene()
    {
        m_localisation.preferredLanguages = QStringList{QStringLiteral("en")};
        account::AccessTokenStore::shared().resetCache();
    }
    ~AccountScene()
    {
        // The token's keychain writes run on a thread of their own: none reaches the next scene.
        EXPECT_TRUE(finishTokenWrites());
        account::AccessTokenStore::shared().resetCache();
    }

    // Waits for the token's keychain writes asked for so far, then runs what their completions
    // posted.
    bool finishTokenWrites()
    {
        const bool finished = account::AccessTokenStore::shared().finishWrites(kTokenWriteBound);
        time.runPending();
        return finished;
    }

    // Settings (and so the account's starting state) are prepared before account() is first asked.
    std::shared_ptr<platform::MemoryDefaults> defaults = std::make_shared<platform::MemoryDefaults>();

    account::Account& account()
    {
        if (!m_scoped) {
            m_scoped = std::make_unique<account::Account::Scoped>();
            installNeighbours(m_scoped->account());
        }
        return m_scoped->account();
    }

    void storeToken(const QString& token)
    {
        keychain.setItem(account::AccessTokenStore::keychainService(),
                         account::AccessTokenStore::keychainAccount(), token.toUtf8());
        account::AccessTokenStore::shared().resetCache();
    }
    std::optional<QByteArray> storedToken() const
    {
        return keychain.item(account::AccessTokenStore::keychainService(),
                             account::AccessTokenStore::keychainAccount());
    }
    void storeUser(const QString& json) { defaults->setObject("accountUser", json.toUtf8()); }

    // Runs the task in virtual time to its end.
    template<typename T> T run(Task<T> task, double limitSeconds = 600)
    {
        auto outcome = testing::runInVirtualTime(time, std::move(task), limitSeconds);
        EXPECT_TRUE(outcome->done);
        EXPECT_TRUE(finishTokenWrites());
        return outcome->get();
    }
    void run(Task<void> task, double limitSeconds = 600)
    {
        auto wrapped = [](Task<void> inner) -> Task<bool> {
            co_await inner;
            co_return true;
        };
        run(wrapped(std::move(task)), limitSeconds);
    }

    NeighbourLog log;
    VirtualTime time;
    testing::ScriptedTransport transport;
    platform::sim::SimKeychain keychain;

private:
    // Generous: the simulated keychain answers at once.
    static constexpr Seconds kTokenWriteBound{10};

    void installNeighbours(account::Account& account)
    {
        account.neighbours.promptSignIn = [this] { ++log.signInPrompts; };
        account.neighbours.showMainWindow = [this](const std::optional<QString>&) {
            ++log.mainWindowShown;
        };
        account.neighbours.checkForUpdatesInBackground = [this] { ++log.updateChecks; };
        account.neighbours.isModelDownloaded = [this] { return log.modelDownloaded; };
        account.neighbours.ensureModelDownloaded = [this] { ++log.modelDownloads; };
        account.neighbours.showKeychainAlert = [this](int) { ++log.keychainAlerts; };
    }

    ScopedHttpTransport m_transport{transport};
    platform::ScopedSettings m_settings{defaults};
    platform::ScopedKeychain m_keychain{keychain};
    // The token's store over that keychain, as the application's services put one in place.
    ScopedInstance<account::AccessTokenStore> m_tokenStore;
    testing::ScopedEnvironment m_api{"QUILLON_API", "https://backend.test"};
    TestBuildHooks m_build;
    LocalisationHooks m_localisation;
    std::unique_ptr<account::Account::Scoped> m_scoped;
};

} // namespace quillon::test
