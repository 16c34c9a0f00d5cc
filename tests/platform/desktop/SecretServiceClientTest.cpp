// The Secret Service client against gnome-keyring on the headless desktop: items found oldest
// first, read back byte for byte, rewritten and deleted; a locked collection refuses without a
// prompt; a deleted item, a missing default collection and a call without a session fail.
#include "platform/linux/SecretServiceClient.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>

#include <gtest/gtest.h>

namespace quillon::platform {
namespace {

using Status = SecretServiceClient::Status;
using Prompts = SecretServiceClient::Prompts;
using Item = SecretServiceClient::Item;

// Drives the client through its whole range of calls with one attribute set, and uses plain D-Bus
// calls to lock or delete the collection behind its back. The fixture opens m_client before each
// of its tests; the last test makes its own clients because it needs one that was never opened.
// The tests count on an unlocked default collection without matching items at their start, and two
// of them leave it locked or deleted. All client calls that take a prompt choice refuse prompts,
// so no test depends on a dialog being answered.
const SecretServiceClient::Attributes kAttributes{{"server", "quillon.test.client"},
                                                  {"user", "key"}};
// An alias and not a collection's own path: the service resolves it to whichever collection is the
// default at the time of the call.
const QString kDefaultCollection = QStringLiteral("/org/freedesktop/secrets/aliases/default");

// A call to the service as another program would make it; the reply's type.
QDBusMessage::MessageType callService(const QString& path, const QString& interface,
                                      const QString& method, const QVariantList& arguments = {})
{
    QDBusMessage message =
        QDBusMessage::createMethodCall("org.freedesktop.secrets", path, interface, method);
    message.setArguments(arguments);
    // Blocks for at most ten seconds. A D-Bus error or a timeout also comes back as a message, of
    // type ErrorMessage, so callers compare with ReplyMessage to know that the call succeeded.
    return QDBusConnection::sessionBus().call(message, QDBus::Block, 10'000).type();
}

void lockDefaultCollection()
{
    // Lock takes an array of object paths, so the list is wrapped as a typed QVariant; a plain
    // list of strings would have another D-Bus signature.
    ASSERT_EQ(callService("/org/freedesktop/secrets", "org.freedesktop.Secret.Service", "Lock",
                          {QVariant::fromValue(
                              QList<QDBusObjectPath>{QDBusObjectPath(kDefaultCollection)})}),
              QDBusMessage::ReplyMessage);
}

class SecretServiceClientTest : public ::testing::Test
{
protected:
    SecretServiceClient m_client;

    // A fatal failure in SetUp makes gtest skip the test's body, so no test runs on a client
    // without a session.
    void SetUp() override { ASSERT_EQ(m_client.open(), Status::Ok); }

    std::vector<Item> found(const SecretServiceClient::Attributes& attributes = kAttributes)
    {
        std::vector<Item> items;
        // EXPECT and not ASSERT, because gtest's fatal checks can only stand in functions that
        // return void.
        EXPECT_EQ(m_client.search(attributes, Prompts::Refused, items), Status::Ok);
        return items;
    }
    QByteArray secretOf(const Item& item)
    {
        QByteArray value;
        EXPECT_EQ(m_client.secret(item, value), Status::Ok);
        return value;
    }
};

TEST_F(SecretServiceClientTest, ItemsAreFoundOldestFirstReadRewrittenAndDeleted)
{
    EXPECT_TRUE(found().empty());
    ASSERT_EQ(m_client.create(kAttributes, "first", "first secret", Prompts::Refused), Status::Ok);
    ASSERT_EQ(m_client.create(kAttributes, "second", "second secret", Prompts::Refused),
              Status::Ok);
    std::vector<Item> items = found();
    ASSERT_EQ(items.size(), 2u) << "an equal item is added beside, not replaced";
    EXPECT_EQ(secretOf(items[0]), "first secret") << "the oldest comes first";
    EXPECT_EQ(secretOf(items[1]), "second secret");
    // Not strictly less: two items created in quick succession can carry the same time.
    EXPECT_LE(items[0].created, items[1].created);
    EXPECT_EQ(items[0].attributes.value("server"), "quillon.test.client");
    // One equal attribute is not enough: the server matches here but the user does not, so nothing
    // is found.
    EXPECT_TRUE(found({{"server", "quillon.test.client"}, {"user", "other"}}).empty());

    // The length is given because the data starts with a zero byte, at which a plain C string
    // would end. It counts three escaped bytes, four of text and the newline: 8.
    const QByteArray binary("\x00\xff\x01 key\n", 8);
    EXPECT_EQ(m_client.setSecret(items[0], binary), Status::Ok);
    EXPECT_EQ(secretOf(items[0]), binary);

    EXPECT_EQ(m_client.remove(items[1], Prompts::Refused), Status::Ok);
    items = found();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(secretOf(items[0]), binary);
}

TEST_F(SecretServiceClientTest, ADeletedItemFailsEveryCall)
{
    ASSERT_EQ(m_client.create(kAttributes, "gone", "gone secret", Prompts::Refused), Status::Ok);
    // Copied out of the temporary vector, so the item can still be named after it is deleted.
    const Item item = found().at(0);
    ASSERT_EQ(m_client.remove(item, Prompts::Refused), Status::Ok);
    // Filled beforehand so that the check below can tell a value left alone from one that was
    // cleared.
    QByteArray value = "untouched";
    EXPECT_EQ(m_client.secret(item, value), Status::Failed);
    EXPECT_EQ(value, "untouched");
    EXPECT_EQ(m_client.setSecret(item, "again"), Status::Failed);
    EXPECT_EQ(m_client.remove(item, Prompts::Refused), Status::Failed);
    EXPECT_TRUE(found().empty()) << "a failed write brought nothing back";
}

TEST_F(SecretServiceClientTest, ALockedCollectionRefusesWithoutAPrompt)
{
    ASSERT_EQ(m_client.create(kAttributes, "kept", "kept secret", Prompts::Refused), Status::Ok);
    // Found before the lock, since a search is refused afterwards and the calls below need an item
    // to name.
    const Item item = found().at(0);
    lockDefaultCollection();

    // Starts with an item in it, so an empty result proves that the refused search cleared the
    // list.
    std::vector<Item> items{item};
    EXPECT_EQ(m_client.search(kAttributes, Prompts::Refused, items), Status::Refused);
    EXPECT_TRUE(items.empty()) << "nothing of a refused search is handed out";
    QByteArray value;
    EXPECT_EQ(m_client.secret(item, value), Status::Refused);
    EXPECT_TRUE(value.isEmpty());
    EXPECT_EQ(m_client.setSecret(item, "overwritten"), Status::Refused);
    EXPECT_EQ(m_client.create(kAttributes, "another", "another secret", Prompts::Refused),
              Status::Refused);
}

TEST_F(SecretServiceClientTest, WithoutADefaultCollectionNothingIsCreated)
{
    ASSERT_EQ(callService(kDefaultCollection, "org.freedesktop.Secret.Collection", "Delete"),
              QDBusMessage::ReplyMessage);
    // Failed and not Refused: there is no collection to unlock, whereas a locked one gives
    // Refused.
    EXPECT_EQ(m_client.create(kAttributes, "nowhere", "nowhere secret", Prompts::Refused),
              Status::Failed);
    // found also checks the status, so a search without a default collection still has to succeed,
    // with no items.
    EXPECT_TRUE(found().empty());
}

TEST(SecretServiceClientSession, NoSecretIsReadWithoutASession)
{
    // An opened client supplies an item that really exists, so the failure below comes from the
    // missing session and not from a missing item.
    SecretServiceClient opened;
    ASSERT_EQ(opened.open(), Status::Ok);
    ASSERT_EQ(opened.create(kAttributes, "item", "item secret", Prompts::Refused), Status::Ok);
    std::vector<Item> items;
    ASSERT_EQ(opened.search(kAttributes, Prompts::Refused, items), Status::Ok);
    ASSERT_EQ(items.size(), 1u);

    SecretServiceClient unopened;
    QByteArray value;
    EXPECT_EQ(unopened.secret(items[0], value), Status::Failed);
    EXPECT_TRUE(value.isEmpty());
}

} // namespace
} // namespace quillon::platform
