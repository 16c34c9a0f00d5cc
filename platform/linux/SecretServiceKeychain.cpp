/*
 * Keeps secrets by service and account in the Secret Service, and in a private file per pair of
 * names while no service is on the bus. find(), add() and update() each open a connection of their
 * own, work on the file when the status is NoService, and otherwise first try to move a leftover
 * file into the service. A file that cannot be moved takes precedence over the service's item.
 * Several items may match one pair of names; the oldest counts, and addItem() withdraws its own
 * when it came second.
 */
#include "platform/linux/SecretServiceKeychain.h"

#include "core/Files.h"
#include "platform/Paths.h"
#include "platform/linux/SecretServiceClient.h"
#include "platform/linux/SecretServicePrompts.h"

#include <QDir>
#include <QFile>
#include <QUrl>

namespace quillon::platform {

namespace {

using Status = SecretServiceClient::Status;
using Prompts = SecretServiceClient::Prompts;

// Attributes as other Secret Service clients of Qt programs write them, so an item stored by one
// is found by the other; binary secrets travel as base64 text.
const QString kSchemaAttribute = QStringLiteral("xdg:schema");
const QString kSchema = QStringLiteral("org.qt.keychain");
const QString kServiceAttribute = QStringLiteral("server");
const QString kAccountAttribute = QStringLiteral("user");
const QString kTypeAttribute = QStringLiteral("type");
const QString kBase64Type = QStringLiteral("base64");

// 65,536 bytes, the limit handed to the reader of the fallback file.
constexpr qint64 kFallbackLimitBytes = 1 << 16;

// Status codes for log lines, in the spirit of the store's own numbers.
constexpr int kNoItemStatus = 1;
constexpr int kRefusedStatus = 2;
constexpr int kFailedStatus = 3;
constexpr int kNoStoreStatus = 4;

// Searches leave out schema and type on purpose: an item another program stored with the same two
// names but a different type is found as well, and decoded() then deals with its encoding.
SecretServiceClient::Attributes searchAttributes(const QString& service, const QString& account)
{
    return {{kServiceAttribute, service}, {kAccountAttribute, account}};
}

// Tells a refusal by the user or the service (2) from other errors (3); the outcome is Refused for
// both.
Keychain::Result refusal(Status status)
{
    return {
        Keychain::Outcome::Refused, status == Status::Refused ? kRefusedStatus : kFailedStatus, {}};
}

// The noStore flag lets a caller tell a missing service from a service that said no, as the
// outcome alone is the same.
Keychain::Result noStore()
{
    return {.outcome = Keychain::Outcome::Refused, .status = kNoStoreStatus, .noStore = true};
}

// inFile tells the caller that the secret lives in the private file and not in the service.
Keychain::Result success(std::optional<QByteArray> data = std::nullopt, bool inFile = false)
{
    return {Keychain::Outcome::Success, 0, std::move(data), inFile};
}

Keychain::Result keptInPrivateFile(bool written)
{
    return written ? success({}, true) : refusal(Status::Failed);
}

// Goes by the item's own type attribute. With "base64" a stored "YWJj" gives "abc"; with another
// type, or none, the bytes are returned as they are.
QByteArray decoded(const SecretServiceClient::Item& item, const QByteArray& value)
{
    return item.attributes.value(kTypeAttribute) == kBase64Type ? QByteArray::fromBase64(value)
                                                                : value;
}

// A file that cannot be read, for whatever reason, counts as no file.
std::optional<QByteArray> readFallback(const QString& service, const QString& account)
{
    Result<QByteArray> read =
        readRegularFile(SecretServiceKeychain::fallbackFile(service, account), kFallbackLimitBytes);
    if (!read)
        return std::nullopt;
    return std::move(*read);
}

bool writeFallback(const QString& service, const QString& account, const QByteArray& data)
{
    const QString path = SecretServiceKeychain::fallbackFile(service, account);
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder))
        return false;
    // The folder is closed to other users before the secret is written into it; the file itself
    // gets mode 0600.
    QFile::setPermissions(folder,
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    return bool(writeAtomically(path, data, 0600));
}

// One connection per call: the bus may come and go between calls.
struct Connection
{
    explicit Connection(std::shared_ptr<SecretServicePrompts> prompts)
        : client(std::move(prompts))
    {
    }
    // Has to be declared before status: members are initialised in the order of declaration, and
    // status calls open() on this client.
    SecretServiceClient client;
    Status status = client.open();
};

// Stores first and looks afterwards, since a check beforehand would leave a gap in which another
// process could store its own item. duplicate is set once the search has succeeded.
Status addItem(SecretServiceClient& client, const QString& service, const QString& account,
               const QByteArray& data, bool& duplicate)
{
    SecretServiceClient::Attributes attributes = searchAttributes(service, account);
    attributes.insert(kSchemaAttribute, kSchema);
    attributes.insert(kTypeAttribute, kBase64Type);
    const QString label = service + QStringLiteral(" / ") + account;
    if (const Status status = client.create(attributes, label, data.toBase64(), Prompts::Allowed);
        status != Status::Ok)
        return status;
    // Whoever stored first keeps the item; every later copy, ours among them, goes again.
    std::vector<SecretServiceClient::Item> items;
    if (const Status status =
            client.search(searchAttributes(service, account), Prompts::Allowed, items);
        status != Status::Ok)
        return status;
    duplicate = false;
    // Starts at 1 because the oldest item wins. With A stored earlier and B added now, the list is
    // [A, B]: B equals data, is deleted, and duplicate becomes true. If B is alone, the loop does
    // not run. A later item with a different value is left to whoever stored it.
    for (std::size_t i = 1; i < items.size(); ++i) {
        QByteArray value;
        if (client.secret(items[i], value) == Status::Ok && decoded(items[i], value) == data) {
            client.remove(items[i], Prompts::Allowed);
            duplicate = true;
        }
    }
    return Status::Ok;
}

// A secret kept in a file while there was no Secret Service goes into the service now there is.
// The file's secret is the newer one: where the service holds another under the same name (stored
// before the service went away), the file stays, so nothing sealed with either is lost. True when
// no file is left.
bool moveFallbackIntoService(SecretServiceClient& client, const QString& service,
                             const QString& account, Prompts prompts)
{
    // Without a file there is nothing to move, and the service is not asked at all.
    const auto kept = readFallback(service, account);
    if (!kept)
        return true;
    std::vector<SecretServiceClient::Item> items;
    if (client.search(searchAttributes(service, account), prompts, items) != Status::Ok)
        return false;
    if (items.empty()) {
        bool duplicate = false;
        if (addItem(client, service, account, *kept, duplicate) != Status::Ok)
            return false;
    } else {
        // Compares with the oldest item, the one find() reads. If the file holds A and the service
        // A, the file is redundant and goes; if the service holds B, the result is false and both
        // stay.
        QByteArray value;
        if (client.secret(items.front(), value) != Status::Ok ||
            decoded(items.front(), value) != *kept)
            return false;
    }
    // The file goes last, so an error on the way here leaves it in place for the next attempt.
    QFile::remove(SecretServiceKeychain::fallbackFile(service, account));
    return true;
}

} // namespace

// The waiter is shared by the connections of all calls, which lets endPrompts() reach a prompt
// whichever call is waiting for it.
SecretServiceKeychain::SecretServiceKeychain()
    : m_prompts(std::make_shared<SecretServicePrompts>())
{
}

SecretServiceKeychain::~SecretServiceKeychain() = default;

void SecretServiceKeychain::endPrompts()
{
    m_prompts->end();
}

// Percent-encoding turns a slash in a name into "%2F", so a name cannot point into another folder:
// service "a/b" with account "c d" gives "secrets/a%2Fb.c%20d".
QString SecretServiceKeychain::fallbackFile(const QString& service, const QString& account)
{
    return paths::settingsFolder() + QStringLiteral("/secrets/") +
           QString::fromLatin1(QUrl::toPercentEncoding(service)) + u'.' +
           QString::fromLatin1(QUrl::toPercentEncoding(account));
}

// allowUI decides whether the searches may unlock a locked collection; without it, locked items
// lead to Refused rather than NoItem.
Keychain::Result SecretServiceKeychain::find(const QString& service, const QString& account,
                                             bool allowUI)
{
    const Prompts prompts = allowUI ? Prompts::Allowed : Prompts::Refused;
    Connection connection(m_prompts);
    if (connection.status == Status::NoService) {
        if (auto kept = readFallback(service, account))
            return success(std::move(kept), true);
        return noStore();
    }
    if (connection.status != Status::Ok)
        return refusal(connection.status);
    // A file that is still there after a failed move holds the secret in use, so it is returned
    // before the service's item is looked at. If the file has vanished meanwhile, the search below
    // goes on as usual.
    if (!moveFallbackIntoService(connection.client, service, account, prompts)) {
        if (auto kept = readFallback(service, account))
            return success(std::move(kept), true);
    }
    std::vector<SecretServiceClient::Item> items;
    const Status searched =
        connection.client.search(searchAttributes(service, account), prompts, items);
    if (searched != Status::Ok)
        return refusal(searched);
    if (items.empty())
        return {Outcome::NoItem, kNoItemStatus, {}};
    QByteArray value;
    if (const Status read = connection.client.secret(items.front(), value); read != Status::Ok)
        return refusal(read);
    return success(decoded(items.front(), value));
}

// Does not overwrite: an existing secret gives Duplicate, whatever its value, and the caller can
// read the winner with find().
Keychain::Result SecretServiceKeychain::add(const QString& service, const QString& account,
                                            const QByteArray& data, WithoutStore withoutStore)
{
    Connection connection(m_prompts);
    if (connection.status == Status::NoService) {
        // Looked at before withoutStore, so an existing file is reported as Duplicate even to a
        // caller that refuses files.
        if (readFallback(service, account))
            return {Outcome::Duplicate, 0, {}};
        if (withoutStore == WithoutStore::refuse)
            return noStore();
        return keptInPrivateFile(writeFallback(service, account, data));
    }
    if (connection.status != Status::Ok)
        return refusal(connection.status);
    // If the move succeeds, the file's secret is an ordinary item by now and addItem() finds it as
    // the older one. If the file stays, it counts as the existing secret itself.
    if (!moveFallbackIntoService(connection.client, service, account, Prompts::Allowed) &&
        readFallback(service, account))
        return {Outcome::Duplicate, 0, {}};
    bool duplicate = false;
    if (const Status added = addItem(connection.client, service, account, data, duplicate);
        added != Status::Ok)
        return refusal(added);
    if (duplicate)
        return {Outcome::Duplicate, 0, {}};
    return success();
}

// Unlike add(), this replaces what is there and creates the secret where there is none, in the
// service as well as in the file. withoutStore matters just while the service is absent.
Keychain::Result SecretServiceKeychain::update(const QString& service, const QString& account,
                                               const QByteArray& data, WithoutStore withoutStore)
{
    Connection connection(m_prompts);
    if (connection.status == Status::NoService) {
        if (withoutStore == WithoutStore::refuse)
            return noStore();
        return keptInPrivateFile(writeFallback(service, account, data));
    }
    if (connection.status != Status::Ok)
        return refusal(connection.status);
    // A file that stays beside another item of the service is the copy in use.
    if (!moveFallbackIntoService(connection.client, service, account, Prompts::Allowed) &&
        readFallback(service, account))
        return keptInPrivateFile(writeFallback(service, account, data));
    std::vector<SecretServiceClient::Item> items;
    if (const Status searched =
            connection.client.search(searchAttributes(service, account), Prompts::Allowed, items);
        searched != Status::Ok)
        return refusal(searched);
    if (items.empty()) {
        bool duplicate = false;
        const Status added = addItem(connection.client, service, account, data, duplicate);
        return added == Status::Ok ? success() : refusal(added);
    }
    // Rewritten in place, keeping the item's attributes (a base64 item stays base64).
    const bool base64 = items.front().attributes.value(kTypeAttribute) == kBase64Type;
    // Rewrites the oldest item alone, the one find() returns. The encoding follows that item's
    // type, because decoded() will go by the same attribute.
    const Status written =
        connection.client.setSecret(items.front(), base64 ? data.toBase64() : data);
    return written == Status::Ok ? success() : refusal(written);
}

// The file is deleted first, before the connection is tried: this works without a service too, and
// a file left behind would be moved into the service by the next find(), bringing the secret back.
void SecretServiceKeychain::remove(const QString& service, const QString& account)
{
    QFile::remove(fallbackFile(service, account));
    Connection connection(m_prompts);
    if (connection.status != Status::Ok)
        return;
    std::vector<SecretServiceClient::Item> items;
    if (connection.client.search(searchAttributes(service, account), Prompts::Allowed, items) !=
        Status::Ok)
        return;
    // Deletes every match, not just the oldest, as the next in age would otherwise take its place
    // in find(). Failures are not reported.
    for (const auto& item : items)
        connection.client.remove(item, Prompts::Allowed);
}

} // namespace quillon::platform
