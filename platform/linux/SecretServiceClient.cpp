/*
 * Speaks the Secret Service protocol over the session bus with blocking calls. Each request goes
 * through call(), and statusOf() folds the reply into the few statuses callers branch on. open()
 * has to succeed first, since the session path it stores travels with each secret read or written.
 * Where the service may want the user's consent, the reply carries a prompt path, which
 * awaitPrompt() turns into one of the same statuses. Arguments are counted before one is taken, so
 * a reply that is too short gives Failed.
 */
#include "platform/linux/SecretServiceClient.h"

#include "platform/linux/SecretServicePrompts.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusReply>
#include <QDBusVariant>

#include <algorithm>

namespace quillon::platform {

namespace {

const QString kServiceName = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kDefaultCollection = QStringLiteral("/org/freedesktop/secrets/aliases/default");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kCollectionInterface = QStringLiteral("org.freedesktop.Secret.Collection");
const QString kItemInterface = QStringLiteral("org.freedesktop.Secret.Item");
const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// "/" stands for "no prompt needed".
const QString kNoPrompt = QStringLiteral("/");

// A service answers at once or not at all; a prompt may wait for the user.
constexpr int kCallLimitMs = 10'000;
constexpr Seconds kPromptLimit{120};

} // namespace

// The service's (oayays) secret: session, parameters, value, content type.
struct SecretServiceSecret
{
    QDBusObjectPath session;
    QByteArray parameters;
    QByteArray value;
    QString contentType;
};

// The order of the fields is the wire format: it yields the signature (oayays), and operator>> has
// to read them in the same order.
QDBusArgument& operator<<(QDBusArgument& argument, const SecretServiceSecret& secret)
{
    argument.beginStructure();
    argument << secret.session << secret.parameters << secret.value << secret.contentType;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, SecretServiceSecret& secret)
{
    argument.beginStructure();
    argument >> secret.session >> secret.parameters >> secret.value >> secret.contentType;
    argument.endStructure();
    return argument;
}

} // namespace quillon::platform

// Stands outside the namespace because the macro specialises a global Qt template, and ahead of
// the first QVariant that holds the type.
Q_DECLARE_METATYPE(quillon::platform::SecretServiceSecret)

namespace quillon::platform {

namespace {

using Status = SecretServiceClient::Status;

// Qt D-Bus can marshal these two types inside a QVariant only once they are registered. The static
// local runs the registration a single time, even when several threads open clients at once.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<SecretServiceSecret>();
        qDBusRegisterMetaType<SecretServiceClient::Attributes>();
        return true;
    }();
    (void)registered;
}

// NoService is kept apart from Failed because the keychain turns to its private file on that
// status alone. A call that runs into its time limit carries none of the names listed here and so
// ends as Failed.
Status statusOf(const QDBusMessage& reply)
{
    if (reply.type() == QDBusMessage::ReplyMessage)
        return Status::Ok;
    const QString error = reply.errorName();
    if (error == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        error == QLatin1String("org.freedesktop.DBus.Error.Disconnected"))
        return Status::NoService;
    if (error == QLatin1String("org.freedesktop.Secret.Error.IsLocked") ||
        error == QLatin1String("org.freedesktop.DBus.Error.AccessDenied"))
        return Status::Refused;
    return Status::Failed;
}

// Blocks the calling thread until the reply or the limit of 10 seconds. A missing session bus is
// reported as a made-up Disconnected error, which statusOf() maps to NoService, so callers need no
// separate check.
QDBusMessage call(const QString& path, const QString& interface, const QString& method,
                  const QVariantList& arguments = {})
{
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return QDBusMessage::createError(QStringLiteral("org.freedesktop.DBus.Error.Disconnected"),
                                         QStringLiteral("no session bus"));
    QDBusMessage message = QDBusMessage::createMethodCall(kServiceName, path, interface, method);
    message.setArguments(arguments);
    return bus.call(message, QDBus::Block, kCallLimitMs);
}

// gnome-keyring numbers its items in creation order: ".../login/7" after ".../login/6".
bool createdEarlier(const SecretServiceClient::Item& a, const SecretServiceClient::Item& b)
{
    // Creation times are whole seconds, so two items stored in quick succession can tie, and the
    // path then decides.
    if (a.created != b.created)
        return a.created < b.created;
    const QString pathA = a.path.path();
    const QString pathB = b.path.path();
    const QString lastA = pathA.section(u'/', -1);
    const QString lastB = pathB.section(u'/', -1);
    bool numberA = false;
    bool numberB = false;
    const qulonglong nA = lastA.toULongLong(&numberA);
    const qulonglong nB = lastB.toULongLong(&numberB);
    // Compared as numbers, ".../9" comes before ".../10"; as text "10" would sort first and the
    // newer item would pass for the oldest.
    if (numberA && numberB && nA != nB)
        return nA < nB;
    return pathA < pathB;
}

} // namespace

SecretServiceClient::SecretServiceClient(std::shared_ptr<SecretServicePrompts> prompts)
    : m_prompts(std::move(prompts))
{
}

// Asks for a "plain" session, in which secrets cross the bus without encryption of their own. The
// reply holds the algorithm's output, unused here, and then the session path that secret(),
// create() and setSecret() send along.
Status SecretServiceClient::open()
{
    registerTypes();
    const QDBusMessage reply =
        call(kServicePath, kServiceInterface, QStringLiteral("OpenSession"),
             {QStringLiteral("plain"), QVariant::fromValue(QDBusVariant(QString()))});
    if (const Status status = statusOf(reply); status != Status::Ok)
        return status;
    if (reply.arguments().size() < 2)
        return Status::Failed;
    m_session = reply.arguments().at(1).value<QDBusObjectPath>();
    return Status::Ok;
}

// Brings a request that may need consent to its end: Ok means that no prompt was needed or that
// the user completed it. Without permission or a waiter, the prompt is dismissed unseen and the
// result is Refused.
Status SecretServiceClient::awaitPrompt(const QDBusObjectPath& prompt, Prompts prompts)
{
    if (prompt.path() == kNoPrompt)
        return Status::Ok;
    if (prompts == Prompts::Refused || !m_prompts) {
        call(prompt.path(), kPromptInterface, QStringLiteral("Dismiss"));
        return Status::Refused;
    }
    Status started = Status::Ok;
    // Starting the prompt is handed to the waiter as a function. The status of that call lands in
    // started, so that a prompt that could not be shown returns its own error, such as NoService,
    // instead of a general one.
    const auto show = [&] {
        started =
            statusOf(call(prompt.path(), kPromptInterface, QStringLiteral("Prompt"), {QString()}));
        return started == Status::Ok;
    };
    using Answer = SecretServicePrompts::Answer;
    switch (m_prompts->await(prompt.path(), show, kPromptLimit)) {
    case Answer::completed:
        return Status::Ok;
    case Answer::dismissed:
        return Status::Refused;
    case Answer::notStarted:
        return started;
    case Answer::givenUp:
        break;
    }
    // The wait was given up while the prompt may still be open, so the service is told to withdraw
    // it. The outcome of that call changes nothing: the request has failed either way.
    call(prompt.path(), kPromptInterface, QStringLiteral("Dismiss"));
    return Status::Failed;
}

// Refused is returned before the Unlock call, so the service does not even create a prompt. The
// first reply argument, the paths unlocked at once, is not needed, as search() goes on with its
// own list.
Status SecretServiceClient::unlock(const QList<QDBusObjectPath>& locked, Prompts prompts)
{
    if (locked.isEmpty())
        return Status::Ok;
    if (prompts == Prompts::Refused)
        return Status::Refused;
    const QDBusMessage reply = call(kServicePath, kServiceInterface, QStringLiteral("Unlock"),
                                    {QVariant::fromValue(locked)});
    if (const Status status = statusOf(reply); status != Status::Ok)
        return status;
    if (reply.arguments().size() < 2)
        return Status::Failed;
    return awaitPrompt(reply.arguments().at(1).value<QDBusObjectPath>(), prompts);
}

// Fetches all properties of an item in one call. A missing "Created" reads as 0, which sorts the
// item ahead of dated ones. The attributes arrive as a D-Bus value nested in the map, hence the
// second extraction.
Status SecretServiceClient::itemFacts(const QDBusObjectPath& path, Item& item)
{
    const QDBusMessage reply =
        call(path.path(), kProperties, QStringLiteral("GetAll"), {kItemInterface});
    if (const Status status = statusOf(reply); status != Status::Ok)
        return status;
    if (reply.arguments().isEmpty())
        return Status::Failed;
    QVariantMap properties;
    reply.arguments().constFirst().value<QDBusArgument>() >> properties;
    item.path = path;
    item.created = properties.value(QStringLiteral("Created")).toULongLong();
    properties.value(QStringLiteral("Attributes")).value<QDBusArgument>() >> item.attributes;
    return Status::Ok;
}

// One locked match is enough to fail the whole search when it cannot be unlocked: with two
// unlocked items, one locked and prompts refused, the result is Refused and items stays empty. A
// partial list could present a newer item as the oldest.
Status SecretServiceClient::search(const Attributes& attributes, Prompts prompts,
                                   std::vector<Item>& items)
{
    items.clear();
    const QDBusMessage reply = call(kServicePath, kServiceInterface, QStringLiteral("SearchItems"),
                                    {QVariant::fromValue(attributes)});
    if (const Status status = statusOf(reply); status != Status::Ok)
        return status;
    if (reply.arguments().size() < 2)
        return Status::Failed;
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(0));
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1));
    if (const Status status = unlock(locked, prompts); status != Status::Ok)
        return status;
    // The locked paths join in here because unlock() has succeeded for them by now; sorting waits
    // until both lists are merged.
    for (const QDBusObjectPath& path : unlocked + locked) {
        // An item another process deletes meanwhile is simply no longer there.
        Item item;
        if (itemFacts(path, item) == Status::Ok)
            items.push_back(std::move(item));
    }
    std::sort(items.begin(), items.end(), createdEarlier);
    return Status::Ok;
}

// Reads the secret through the session from open(). Just the value is taken from the returned
// structure, still encoded as it was stored, and value stays as it was on an error.
Status SecretServiceClient::secret(const Item& item, QByteArray& value)
{
    const QDBusMessage reply = call(item.path.path(), kItemInterface, QStringLiteral("GetSecret"),
                                    {QVariant::fromValue(m_session)});
    if (const Status status = statusOf(reply); status != Status::Ok)
        return status;
    if (reply.arguments().isEmpty())
        return Status::Failed;
    value = qdbus_cast<SecretServiceSecret>(reply.arguments().constFirst()).value;
    return Status::Ok;
}

// The item goes into the collection behind the "default" alias. The path of the new item in the
// reply is ignored, so a caller that wants the item has to search for it.
Status SecretServiceClient::create(const Attributes& attributes, const QString& label,
                                   const QByteArray& value, Prompts prompts)
{
    QVariantMap properties;
    properties.insert(kItemInterface + QStringLiteral(".Label"), label);
    properties.insert(kItemInterface + QStringLiteral(".Attributes"),
                      QVariant::fromValue(attributes));
    // The parameters stay empty because a plain session has no cipher that would need them.
    const SecretServiceSecret secret{m_session, {}, value, QStringLiteral("text/plain")};
    // The final false is the "replace" argument: an item with equal attributes stays and a second
    // one appears beside it, which addItem() in the keychain counts on to settle who came first.
    const QDBusMessage reply =
        call(kDefaultCollection, kCollectionInterface, QStringLiteral("CreateItem"),
             {QVariant::fromValue(properties), QVariant::fromValue(secret), false});
    if (const Status status = statusOf(reply); status != Status::Ok)
        return status;
    if (reply.arguments().size() < 2)
        return Status::Failed;
    return awaitPrompt(reply.arguments().at(1).value<QDBusObjectPath>(), prompts);
}

// Replaces the value and leaves label and attributes alone, so the new value has to use the
// encoding the item's attributes announce. This request has no prompt: a locked item comes back as
// Refused.
Status SecretServiceClient::setSecret(const Item& item, const QByteArray& value)
{
    const SecretServiceSecret secret{m_session, {}, value, QStringLiteral("text/plain")};
    return statusOf(call(item.path.path(), kItemInterface, QStringLiteral("SetSecret"),
                         {QVariant::fromValue(secret)}));
}

// Delete replies with the prompt path as its sole argument, so it is taken from the front here,
// not from the second place as in unlock() and create().
Status SecretServiceClient::remove(const Item& item, Prompts prompts)
{
    const QDBusMessage reply = call(item.path.path(), kItemInterface, QStringLiteral("Delete"));
    if (const Status status = statusOf(reply); status != Status::Ok)
        return status;
    if (reply.arguments().isEmpty())
        return Status::Failed;
    return awaitPrompt(reply.arguments().constFirst().value<QDBusObjectPath>(), prompts);
}

} // namespace quillon::platform

