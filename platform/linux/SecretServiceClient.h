#pragma once
// A small client of the Secret Service (org.freedesktop.secrets) over the session bus: items are
// searched by their attributes, created without replacing one that exists, read, rewritten and
// deleted. Every call is synchronous with a time limit; a prompt (an unlock) is waited for only
// when the caller allows one and gave the client its prompts' waiter, and then with a limit too.
// Calls that may prompt run on a queue of their own, never on the main thread: the wait blocks
// its thread (see SecretServicePrompts).

#include <QByteArray>
#include <QDBusObjectPath>
#include <QMap>
#include <QString>

#include <memory>
#include <vector>

namespace quillon::platform {

class SecretServicePrompts;

class SecretServiceClient
{
public:
    enum class Status {
        Ok,
        NoService, // no Secret Service on the bus at all
        Refused,   // locked without a prompt allowed, dismissed, or denied
        Failed,    // any other error, a time limit among them
    };
    enum class Prompts { Allowed, Refused };

    using Attributes = QMap<QString, QString>;

    struct Item
    {
        QDBusObjectPath path;
        quint64 created = 0;
        Attributes attributes;
    };

    // Without a waiter every prompt is refused.
    explicit SecretServiceClient(std::shared_ptr<SecretServicePrompts> prompts = nullptr);

    // Opens a session with the service; every other call needs one.
    Status open();

    // The matching items, oldest first: the order every process agrees on, so the first stored
    // item wins wherever several exist. Locked ones are unlocked first (which may prompt).
    Status search(const Attributes& attributes, Prompts prompts, std::vector<Item>& items);
    Status secret(const Item& item, QByteArray& value);
    // Always adds a new item, even beside an equal one.
    Status create(const Attributes& attributes, const QString& label, const QByteArray& value,
                  Prompts prompts);
    Status setSecret(const Item& item, const QByteArray& value);
    Status remove(const Item& item, Prompts prompts);

private:
    Status unlock(const QList<QDBusObjectPath>& locked, Prompts prompts);
    Status awaitPrompt(const QDBusObjectPath& prompt, Prompts prompts);
    Status itemFacts(const QDBusObjectPath& path, Item& item);

    const std::shared_ptr<SecretServicePrompts> m_prompts;
    QDBusObjectPath m_session;
};

} // namespace quillon::platform
