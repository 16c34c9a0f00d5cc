#include "platform/linux/SecretServiceKeychain.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEventLoop>
#include <QTimer>

#include <qt6keychain/keychain.h>

namespace quillon::platform {

namespace {

// A prompt may wait for the user; without one the service answers at once or not at all.
constexpr int kPromptLimitMs = 120'000;
constexpr int kQuietLimitMs = 10'000;
constexpr int kProbeLimitMs = 2'000;

QString memoryName(const QString& service, const QString& account)
{
    return service + QChar(0x1F) + account;
}

// QtKeychain jobs are asynchronous; the store calls from its own queue and waits here, always
// with a time limit. A job still running at the limit deletes itself when it ends.
template<typename Job> QKeychain::Error runJob(Job* job, int limitMs)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
    job->setAutoDelete(false);
    job->setInsecureFallback(false);
    job->start();
    limit.start(limitMs);
    loop.exec();
    if (!finished) {
        QObject::disconnect(job, nullptr, &loop, nullptr);
        job->setAutoDelete(true);
        return QKeychain::OtherError;
    }
    const QKeychain::Error error = job->error();
    delete job;
    return error;
}

bool backendMissing(QKeychain::Error error)
{
    return error == QKeychain::NoBackendAvailable || error == QKeychain::NotImplemented;
}

// Asking a locked collection for a secret would prompt for the password; callers that may not
// prompt learn about the lock first and are refused.
bool defaultCollectionLocked()
{
    QDBusMessage get = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"),
        QStringLiteral("/org/freedesktop/secrets/aliases/default"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    get << QStringLiteral("org.freedesktop.Secret.Collection") << QStringLiteral("Locked");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(get, QDBus::Block, kProbeLimitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    return reply.arguments().constFirst().value<QDBusVariant>().variant().toBool();
}

} // namespace

Keychain::Result SecretServiceKeychain::find(const QString& service, const QString& account,
                                             bool allowUI)
{
    if (!usesMemory()) {
        if (!allowUI && defaultCollectionLocked())
            return {Outcome::Refused, QKeychain::AccessDenied, {}};
        auto* job = new QKeychain::ReadPasswordJob(service);
        job->setKey(account);
        QByteArray data;
        QObject::connect(job, &QKeychain::Job::finished, job,
                         [job, &data] { data = job->binaryData(); });
        const QKeychain::Error error = runJob(job, allowUI ? kPromptLimitMs : kQuietLimitMs);
        if (error == QKeychain::NoError)
            return {Outcome::Success, 0, data};
        if (error == QKeychain::EntryNotFound)
            return {Outcome::NoItem, error, {}};
        if (!backendMissing(error))
            return {Outcome::Refused, error, {}};
        switchToMemory();
    }
    std::lock_guard lock(m_lock);
    const auto found = m_memory.constFind(memoryName(service, account));
    if (found == m_memory.cend())
        return {Outcome::NoItem, QKeychain::EntryNotFound, {}};
    return {Outcome::Success, 0, *found};
}

Keychain::Result SecretServiceKeychain::add(const QString& service, const QString& account,
                                            const QByteArray& data)
{
    // The Secret Service replaces an item silently; a duplicate is found by looking first.
    const Result existing = find(service, account, true);
    if (existing.outcome == Outcome::Success)
        return {Outcome::Duplicate, 0, {}};
    if (existing.outcome == Outcome::Refused)
        return existing;
    return write(service, account, data);
}

Keychain::Result SecretServiceKeychain::update(const QString& service, const QString& account,
                                               const QByteArray& data)
{
    return write(service, account, data);
}

void SecretServiceKeychain::remove(const QString& service, const QString& account)
{
    if (!usesMemory()) {
        auto* job = new QKeychain::DeletePasswordJob(service);
        job->setKey(account);
        if (!backendMissing(runJob(job, kQuietLimitMs)))
            return;
        switchToMemory();
    }
    std::lock_guard lock(m_lock);
    m_memory.remove(memoryName(service, account));
}

Keychain::Result SecretServiceKeychain::write(const QString& service, const QString& account,
                                              const QByteArray& data)
{
    if (!usesMemory()) {
        auto* job = new QKeychain::WritePasswordJob(service);
        job->setKey(account);
        job->setBinaryData(data);
        const QKeychain::Error error = runJob(job, kPromptLimitMs);
        if (error == QKeychain::NoError)
            return {};
        if (!backendMissing(error))
            return {Outcome::Refused, error, {}};
        switchToMemory();
    }
    std::lock_guard lock(m_lock);
    m_memory.insert(memoryName(service, account), data);
    return {};
}

bool SecretServiceKeychain::usesMemory() const
{
    std::lock_guard lock(m_lock);
    return m_memoryOnly;
}

void SecretServiceKeychain::switchToMemory()
{
    std::lock_guard lock(m_lock);
    m_memoryOnly = true;
}

} // namespace quillon::platform
