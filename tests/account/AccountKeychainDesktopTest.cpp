// The sign-in's token in the real Secret Service (gnome-keyring on the headless desktop): stored
// by a browser sign-in against the mock backend, read back by another process, removed at
// sign-out.
#include "account/AccessTokenStore.h"
#include "account/Account.h"
#include "core/ScopedInstance.h"
#include "diagnostics/account/AccountCheckHarness.h"
#include "platform/MemoryDefaults.h"
#include "services/CurlTransport.h"
#include "services/L.h"
#include "tests/support/KeyringLock.h"
#include "tests/support/MockBackend.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

using namespace quillon;
using account::AccessTokenStore;
using account::Account;

namespace {

QByteArray lookedUpByAnotherProcess()
{
    QProcess lookup;
    lookup.start("secret-tool", {"lookup", "server", AccessTokenStore::keychainService(), "user",
                                 AccessTokenStore::keychainAccount()});
    if (!lookup.waitForFinished(20'000))
        return "<no answer>";
    return QByteArray::fromBase64(lookup.readAllStandardOutput().trimmed());
}

TEST(AccountKeychainDesktop, TheTokenLivesInTheSecretServiceUntilSignOut)
{
    quillon::testing::MockBackend mock;
    CurlTransport curl;
    ScopedHttpTransport transport{curl};
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    quillon::testing::ScopedEnvironment api{"QUILLON_API", mock.baseAddress().toUtf8()};
    LocalisationHooks localisation;
    // The token's store, as the application's services put one in place.
    const ScopedInstance<AccessTokenStore> tokenStore;
    Account::Scoped scoped;
    scoped.account().showWindows = false;

    ASSERT_TRUE(quillon::testing::runOnMainLoop(
                    diagnostics::signInThroughMock(scoped.account().startSignIn(),
                                                   diagnostics::WithoutRedirect::giveUp),
                    30)
                    ->get());
    ASSERT_TRUE(scoped.account().signedIn());
    ASSERT_TRUE(AccessTokenStore::shared().finishWrites(Seconds(20)));
    const auto token = AccessTokenStore::shared().currentToken();
    ASSERT_TRUE(token.has_value());
    EXPECT_TRUE(token->startsWith("qn_"));
    EXPECT_EQ(lookedUpByAnotherProcess(), token->toUtf8());

    AccessTokenStore::shared().resetCache();
    EXPECT_EQ(AccessTokenStore::shared().currentToken(), token) << "read again from the store";

    scoped.account().signOut();
    ASSERT_TRUE(AccessTokenStore::shared().finishWrites(Seconds(20)));
    EXPECT_EQ(lookedUpByAnotherProcess(), QByteArray());
    AccessTokenStore::shared().resetCache();
    EXPECT_EQ(AccessTokenStore::shared().read().state, account::TokenRead::State::notFound);
}

// Generous: the main thread answers at once unless it is held.
constexpr int kMainLoopLimitMs = 10'000;

// With the collection locked, the next write asks gnome-keyring to unlock it, whose prompter
// shows its dialog on the headless screen, where nobody answers it. Meanwhile the main thread's
// own work runs as it always does, and never from inside the store.
TEST(AccountKeychainDesktop, MainThreadWorkNeverRunsInsideTheStoreWhileAPromptIsOpen)
{
    auto store = std::make_unique<AccessTokenStore>();
    ASSERT_EQ(store->save("qn_first")->waitFor(Seconds(20)), std::optional(0));
    quillon::testing::lockDefaultCollection();

    bool saving = true;
    std::optional<bool> ranInsideTheSave;
    std::optional<QString> seenMeanwhile;
    QEventLoop mainLoop;
    QTimer::singleShot(0, &mainLoop, [&] {
        ranInsideTheSave = saving;
        seenMeanwhile = store->currentToken();
        mainLoop.quit();
    });
    QElapsedTimer saveTook;
    saveTook.start();
    const AccessTokenStore::Written written = store->save("qn_second");
    saving = false;
    EXPECT_LT(saveTook.elapsed(), 1'000) << "the main thread waited for the prompt";
    if (!ranInsideTheSave) {
        QTimer::singleShot(kMainLoopLimitMs, &mainLoop, &QEventLoop::quit);
        mainLoop.exec();
    }
    ASSERT_TRUE(ranInsideTheSave.has_value()) << "the main thread's work did not run";
    EXPECT_FALSE(*ranInsideTheSave) << "it ran inside the store's save";
    EXPECT_EQ(seenMeanwhile, QString("qn_second"));
    EXPECT_FALSE(written->isSettled()) << "the prompt is still open";

    // The program ends with the prompt open: the write ends with it, refused, and nothing waits.
    store.reset();
    const std::optional<int> status = written->waitFor(Seconds(0));
    ASSERT_TRUE(status.has_value());
    EXPECT_NE(*status, 0);
}

} // namespace
