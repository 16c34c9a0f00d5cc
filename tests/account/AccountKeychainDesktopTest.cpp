// The sign-in's token in the real Secret Service (gnome-keyring on the headless desktop): stored
// by a browser sign-in against the mock backend, read back by another process, removed at
// sign-out.
#include "account/Account.h"
#include "diagnostics/AccountCheckHarness.h"
#include "platform/MemoryDefaults.h"
#include "services/CurlTransport.h"
#include "services/L.h"
#include "tests/support/MockBackend.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"

#include <QProcess>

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
    AccessTokenStore::shared().resetCache();
    Account::Scoped scoped;
    scoped.account().showWindows = false;

    ASSERT_TRUE(quillon::testing::runOnMainLoop(
                    diagnostics::signInThroughMock(scoped.account().startSignIn(),
                                                   diagnostics::WithoutRedirect::giveUp),
                    30)
                    ->get());
    ASSERT_TRUE(scoped.account().signedIn());
    const auto token = AccessTokenStore::shared().currentToken();
    ASSERT_TRUE(token.has_value());
    EXPECT_TRUE(token->startsWith("qn_"));
    EXPECT_EQ(lookedUpByAnotherProcess(), token->toUtf8());

    AccessTokenStore::shared().resetCache();
    EXPECT_EQ(AccessTokenStore::shared().currentToken(), token) << "read again from the store";

    scoped.account().signOut();
    EXPECT_EQ(lookedUpByAnotherProcess(), QByteArray());
    AccessTokenStore::shared().resetCache();
    EXPECT_EQ(AccessTokenStore::shared().read().state, account::TokenRead::State::notFound);
}

} // namespace
