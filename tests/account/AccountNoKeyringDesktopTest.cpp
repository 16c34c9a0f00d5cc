// The sign-in on a desktop with no keyring installed (a session bus, no Secret Service): the
// token serves this run from memory, is written nowhere, and the user is told.
#include "account/AccessTokenStore.h"
#include "account/Account.h"
#include "core/ScopedInstance.h"
#include "diagnostics/account/AccountCheckHarness.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/linux/SecretServiceKeychain.h"
#include "services/CurlTransport.h"
#include "services/L.h"
#include "tests/support/MockBackend.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDirIterator>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using account::AccessTokenStore;
using account::Account;

namespace {

// The files below `folder` whose bytes hold `secret`.
QStringList filesHolding(const QString& folder, const QByteArray& secret)
{
    QStringList holding;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        // A file that cannot be opened is passed over and does not appear in the result. The
        // Hidden filter above matters, as settings and data folders commonly begin with a dot.
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(secret))
            holding.append(file.fileName());
    }
    return holding;
}

TEST(AccountNoKeyringDesktop, TheTokenIsKeptInMemoryForThisRunOnlyAndTheUserIsTold)
{
    // A precondition: with a Secret Service on the bus the token could be stored there, and the
    // checks below would say nothing about a missing keyring.
    ASSERT_FALSE(QDBusConnection::sessionBus().interface()->isServiceRegistered(
        QStringLiteral("org.freedesktop.secrets")));
    QTemporaryDir home;
    // In place before anything that may write is built, so that the search of this folder further
    // down covers what the sign-in leaves behind.
    platform::paths::ScopedSandbox sandbox(home.path());
    quillon::testing::MockBackend mock;
    CurlTransport curl;
    ScopedHttpTransport transport{curl};
    platform::ScopedSettings settings{std::make_shared<platform::MemoryDefaults>()};
    quillon::testing::ScopedEnvironment api{"QUILLON_API", mock.baseAddress().toUtf8()};
    LocalisationHooks localisation;
    platform::SecretServiceKeychain keychain;
    platform::ScopedKeychain scopedKeychain{keychain};
    // The token's store over that keychain, as the application's services put one in place.
    const ScopedInstance<AccessTokenStore> tokenStore;
    Account::Scoped scoped;
    std::vector<int> alerts;
    // Takes the place of the alert and records its status. It is set before the sign-in starts,
    // because the alert is expected in the course of it.
    scoped.account().neighbours.showKeychainAlert = [&alerts](int status) {
        alerts.push_back(status);
    };

    ASSERT_TRUE(quillon::testing::runOnMainLoop(
                    diagnostics::signInThroughMock(scoped.account().startSignIn(),
                                                   diagnostics::WithoutRedirect::giveUp),
                    30)
                    ->get());
    ASSERT_TRUE(scoped.account().signedIn());
    const auto token = AccessTokenStore::shared().currentToken();
    ASSERT_TRUE(token.has_value()) << "the token serves this run";
    EXPECT_EQ(alerts.size(), 1u) << "the user hears that the sign-in is not kept";
    // The search needs the token's actual bytes, so it runs while the store still has the token in
    // memory.
    const QStringList holding = filesHolding(home.path(), token->toUtf8());
    EXPECT_TRUE(holding.isEmpty()) << holding.join(u' ').toStdString();
    // The search above tells only of files containing the token as it stands; this rules out a
    // fallback file with whatever content.
    EXPECT_FALSE(QFile::exists(platform::SecretServiceKeychain::fallbackFile(
        AccessTokenStore::keychainService(), AccessTokenStore::keychainAccount())));

    // The next run finds no token.
    AccessTokenStore::shared().resetCache();
    // With the cache reset the read has to go to the keychain, which must report that there is no
    // token, although the sign-in succeeded in this same process.
    EXPECT_EQ(AccessTokenStore::shared().read().state, account::TokenRead::State::notFound);
}

} // namespace
