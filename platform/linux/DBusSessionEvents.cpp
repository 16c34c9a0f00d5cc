#include "platform/linux/DBusSessionEvents.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QObject>
#include <QVariantMap>

#include <unistd.h>

namespace quillon::platform {

namespace {
constexpr int kLookupLimitMs = 2'000;

// The object path of our logind session, or empty when logind does not answer.
QString ownSessionPath()
{
    QDBusMessage lookup = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"), QStringLiteral("/org/freedesktop/login1"),
        QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("GetSessionByPID"));
    lookup << quint32(::getpid());
    const QDBusMessage reply =
        QDBusConnection::systemBus().call(lookup, QDBus::Block, kLookupLimitMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}
} // namespace

class DBusSessionReceiver : public QObject
{
    Q_OBJECT

public:
    explicit DBusSessionReceiver(DBusSessionEvents& owner)
        : m_owner(owner)
    {
        QDBusConnection session = QDBusConnection::sessionBus();
        for (const QString& name : {QStringLiteral("org.freedesktop.ScreenSaver"),
                                    QStringLiteral("org.gnome.ScreenSaver")}) {
            session.connect(QString(), QString(), name, QStringLiteral("ActiveChanged"), this,
                            SLOT(screenSaverActiveChanged(bool)));
        }
        QDBusConnection system = QDBusConnection::systemBus();
        system.connect(QStringLiteral("org.freedesktop.login1"),
                       QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"),
                       QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
        const QString sessionPath = ownSessionPath();
        if (!sessionPath.isEmpty()) {
            system.connect(QStringLiteral("org.freedesktop.login1"), sessionPath,
                           QStringLiteral("org.freedesktop.DBus.Properties"),
                           QStringLiteral("PropertiesChanged"), this,
                           SLOT(sessionPropertiesChanged(QString, QVariantMap, QStringList)));
        }
    }

private slots:
    void screenSaverActiveChanged(bool active)
    {
        m_owner.announce(active ? SessionEvents::Event::ScreenSaverStarted
                                : SessionEvents::Event::ScreenUnlocked);
    }
    void prepareForSleep(bool goingToSleep)
    {
        if (!goingToSleep)
            m_owner.announce(SessionEvents::Event::DidWake);
    }
    void sessionPropertiesChanged(const QString&, const QVariantMap& changed, const QStringList&)
    {
        const auto active = changed.constFind(QStringLiteral("Active"));
        if (active != changed.cend() && active->toBool())
            m_owner.announce(SessionEvents::Event::SessionBecameActive);
    }

private:
    DBusSessionEvents& m_owner;
};

DBusSessionEvents::DBusSessionEvents() = default;
DBusSessionEvents::~DBusSessionEvents() = default;

int DBusSessionEvents::addObserver(Observer observer)
{
    std::lock_guard lock(m_lock);
    if (!m_receiver)
        m_receiver = std::make_unique<DBusSessionReceiver>(*this);
    const int token = m_nextToken++;
    m_observers.emplace_back(token, std::move(observer));
    return token;
}

void DBusSessionEvents::removeObserver(int token)
{
    std::lock_guard lock(m_lock);
    std::erase_if(m_observers, [token](const auto& entry) { return entry.first == token; });
}

void DBusSessionEvents::announce(Event event)
{
    std::vector<Observer> observers;
    {
        std::lock_guard lock(m_lock);
        for (const auto& entry : m_observers)
            observers.push_back(entry.second);
    }
    for (auto& observer : observers)
        observer(event);
}

} // namespace quillon::platform

#include "DBusSessionEvents.moc"
