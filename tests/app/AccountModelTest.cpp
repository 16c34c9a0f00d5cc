// The account's neighbours as the application wires them: with the sign-in service out of reach,
// the on-device model is fetched from the hub, so the user can dictate on the device meanwhile.
#include "app/AccountAdapter.h"

#include "account/Account.h"
#include "core/Files.h"
#include "core/ScopedInstance.h"
#include "platform/MemoryDefaults.h"
#include "platform/Paths.h"
#include "platform/sim/SimKeychain.h"
#include "services/CurlTransport.h"
#include "services/SessionStore.h"
#include "speech/LocalModel.h"
#include "speech/ModelManifest.h"
#include "tests/support/MockModelHub.h"
#include "tests/support/RunTask.h"
#include "tests/support/ScopedEnvironment.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;

namespace {

const QString kVariant = QStringLiteral("test_account_model");
const QByteArray kConfig = QByteArrayLiteral(R"({"model_type":"whisper"})");

ModelVariant oneFileVariant()
{
    return {.name = kVariant,
            .owner = "quillon-test",
            .repository = "account-model",
            .revision = "main",
            .files = {{"config.json", kConfig.size(),
                       QCryptographicHash::hash(kConfig, QCryptographicHash::Sha256).toHex()}}};
}

Task<int> probed(account::Account& account)
{
    co_await account.probeSignIn();
    co_return 0;
}

// Serves the main loop until the condition holds or the limit passes.
bool servedUntil(const std::function<bool()>& condition, int limitMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < limitMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    return condition();
}

class AccountModelTest : public ::testing::Test
{
protected:
    AccountModelTest()
    {
        m_store->setString(QStringLiteral("whisperModel"), kVariant);
        m_hub.serve("/quillon-test/account-model/resolve/main/config.json", kConfig);
    }

    QTemporaryDir m_home{privateTempRoot() + QStringLiteral("/account-model-XXXXXX")};
    platform::paths::ScopedSandbox m_sandbox{m_home.path()};
    std::shared_ptr<platform::MemoryDefaults> m_store =
        std::make_shared<platform::MemoryDefaults>();
    platform::ScopedSettings m_settings{m_store};
    platform::sim::SimKeychain m_keychain;
    platform::ScopedKeychain m_useKeychain{m_keychain};
    quillon::testing::MockModelHub m_hub;
    quillon::testing::ScopedEnvironment m_hubAddress{"QUILLON_HUB", m_hub.address().toUtf8()};
    // Nothing listens on the discard port: the sign-in service cannot be reached.
    quillon::testing::ScopedEnvironment m_api{"QUILLON_API", "http://127.0.0.1:9"};
    ScopedInstance<CurlTransport, HttpTransport> m_transport;
    ScopedModelVariants m_variants{{oneFileVariant()}};
    // The model's download the account starts, as the application's services put it in place.
    ScopedInstance<LocalModel> m_localModel;
    account::Account::Scoped m_account;
};

TEST_F(AccountModelTest, TheModelIsFetchedWhileTheSignInServiceIsOutOfReach)
{
    account::Account& account = m_account.account();
    app::installAccountNeighbours(account);
    ASSERT_FALSE(LocalModel::isReady());
    quillon::testing::runOnMainLoop(probed(account), 30);
    EXPECT_TRUE(account.signInServiceDown());
    EXPECT_TRUE(servedUntil([] { return LocalModel::isReady(); }, 30000))
        << "the on-device model was never fetched";
    EXPECT_FALSE(m_hub.requests().empty());
}

TEST_F(AccountModelTest, AModelInPlaceIsNotFetchedAgain)
{
    const std::optional<QString> folder = modelFolder(oneFileVariant());
    ASSERT_TRUE(folder);
    ASSERT_TRUE(QDir().mkpath(*folder));
    const QString installed = *folder + QStringLiteral("/config.json");
    ASSERT_TRUE(writeAtomically(installed, kConfig));
    ASSERT_TRUE(recordVerified(installed, oneFileVariant().files.front())); // as a download leaves it
    ASSERT_TRUE(LocalModel::isReady());
    account::Account& account = m_account.account();
    app::installAccountNeighbours(account);
    quillon::testing::runOnMainLoop(probed(account), 30);
    EXPECT_TRUE(account.signInServiceDown());
    EXPECT_TRUE(m_hub.requests().empty());
}

} // namespace
