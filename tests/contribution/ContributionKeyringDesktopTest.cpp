// On a real desktop the contribution's requests carry the account's token as the Secret Service
// (gnome-keyring) holds it, read under the account's own lock; the token is written to no file
// the contribution keeps.
#include "UploadFixture.h"

#include "account/AccessTokenStore.h"
#include "account/Account.h"
#include "core/ScopedInstance.h"
#include "contribution/QueueDrain.h"

using namespace quillon;
using namespace quillon::Contribute;
using quillon::testing::UploadTest;

namespace {

class ContributionKeyring : public UploadTest
{
protected:
    ContributionKeyring()
    {
        environment.token = nullptr; // the account's stored token, not a test's
    }
    ~ContributionKeyring() override { account::AccessTokenStore::shared().remove(); }

    // The token's store, as the application's services put one in place.
    ScopedInstance<account::AccessTokenStore> m_tokenStore;
};

TEST_F(ContributionKeyring, UploadsGoWithTheTokenTheKeyringHolds)
{
    const QString secret = QStringLiteral("qn_keyring_token_for_contribution");
    ASSERT_EQ(account::AccessTokenStore::shared().save(secret)->waitFor(Seconds(20)),
              std::optional(0));
    account::AccessTokenStore::shared().resetCache();
    account::Account::Scoped signedIn;

    const QString session = makeSession("abcd");
    enqueueDue(session);
    runToEnd(drainQueue(RunAbortsFirst::no));

    const auto starts = requestsTo("/api/contrib/start");
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].header("authorization"), "Bearer " + secret.toStdString());
    ASSERT_EQ(requestsTo("/api/contrib/finish").size(), 1u);
    for (const auto& put : mock.received()) {
        if (put.method == "PUT") {
            EXPECT_FALSE(put.header("authorization").has_value());
        }
    }

    // Neither the queue file nor the settings hold it.
    QFile queue(environment.queueFile);
    ASSERT_TRUE(queue.open(QIODevice::ReadOnly));
    EXPECT_FALSE(queue.readAll().contains(secret.toUtf8()));
    for (const QVariant& value : store->dictionaryRepresentation())
        EXPECT_FALSE(value.toString().contains(secret));
}

} // namespace
