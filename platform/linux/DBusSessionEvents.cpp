/*
 * Turns D-Bus signals about the screen saver, sleep and the login session into events for
 * registered observers, and answers on request whether the screen is locked. The first addObserver
 * creates the receiver, whose slots translate each signal and pass it to announce, which calls the
 * observers. The lock question takes a separate path: it asks several services at once without
 * blocking, and gathers their replies in one shared LockAnswers that reports a single result.
 */
#include "platform/linux/DBusSessionEvents.h"

#include "core/Executor.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QVariantMap>

#include <unistd.h>

namespace quillon::platform {

namespace {
// Bounds how long the first addObserver can be held up, since the session lookup blocks its
// caller.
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
    // A time-out or a refusal comes back as an error message, so it ends here as an empty path.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return {};
    return reply.arguments().constFirst().value<QDBusObjectPath>().path();
}
} // namespace

// Its slots run through the event loop of the thread that created it, which is the thread of the
// first addObserver.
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
            // The empty service and path match any sender, so the signal is heard from whichever
            // object emits it on that interface.
            session.connect(QString(), QString(), name, QStringLiteral("ActiveChanged"), this,
                            SLOT(screenSaverActiveChanged(bool)));
        }
        QDBusConnection system = QDBusConnection::systemBus();
        system.connect(QStringLiteral("org.freedesktop.login1"),
                       QStringLiteral("/org/freedesktop/login1"),
                       QStringLiteral("org.freedesktop.login1.Manager"),
                       QStringLiteral("PrepareForSleep"), this, SLOT(prepareForSleep(bool)));
        const QString sessionPath = ownSessionPath();
        // Without a session path only the session's activation goes unheard; the connections made
        // above stay in place.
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
        // The signal comes twice, with true before the sleep and false after it; only the second
        // is a wake.
        if (!goingToSleep)
            m_owner.announce(SessionEvents::Event::DidWake);
    }
    void sessionPropertiesChanged(const QString&, const QVariantMap& changed, const QStringList&)
    {
        // The map holds just the properties that changed, so Active may be absent; a session
        // turning inactive announces nothing.
        const auto active = changed.constFind(QStringLiteral("Active"));
        if (active != changed.cend() && active->toBool())
            m_owner.announce(SessionEvents::Event::SessionBecameActive);
    }

private:
    DBusSessionEvents& m_owner;
};

DBusSessionEvents::DBusSessionEvents() = default;
// Defaulted here, where DBusSessionReceiver is a complete type, as deleting it through m_receiver
// requires.
DBusSessionEvents::~DBusSessionEvents() = default;

int DBusSessionEvents::addObserver(Observer observer)
{
    std::lock_guard lock(m_lock);
    if (!m_receiver)
        m_receiver = std::make_unique<DBusSessionReceiver>(*this);
    // Tokens are not reused while the counter runs, so removeObserver takes out one entry at most,
    // and an unknown token changes nothing.
    const int token = m_nextToken++;
    m_observers.emplace_back(token, std::move(observer));
    return token;
}

void DBusSessionEvents::removeObserver(int token)
{
    std::lock_guard lock(m_lock);
    std::erase_if(m_observers, [token](const auto& entry) { return entry.first == token; });
}

namespace {

// The questions whose yes means a locked screen: logind's hint for the caller's own session
// ("auto"), and the screen savers' active state.
std::vector<std::pair<QDBusConnection, QDBusMessage>> lockQuestions()
{
    QDBusMessage hint = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1/session/auto"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    hint << QStringLiteral("org.freedesktop.login1.Session") << QStringLiteral("LockedHint");
    std::vector<std::pair<QDBusConnection, QDBusMessage>> questions;
    questions.emplace_back(QDBusConnection::systemBus(), hint);
    for (const auto& [service, path] : {std::pair{QStringLiteral("org.freedesktop.ScreenSaver"),
                                                  QStringLiteral("/org/freedesktop/ScreenSaver")},
                                        std::pair{QStringLiteral("org.gnome.ScreenSaver"),
                                                  QStringLiteral("/org/gnome/ScreenSaver")}})
        questions.emplace_back(
            QDBusConnection::sessionBus(),
            QDBusMessage::createMethodCall(service, path, service, QStringLiteral("GetActive")));
    return questions;
}

// Whether a reply's first value is true, unwrapped from the variant a property read gives.
bool saysYes(const QDBusMessage& reply)
{
    // An error, such as a screen saver service that is not running, counts as not locked.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    QVariant value = reply.arguments().constFirst();
    // LockedHint arrives wrapped in a variant, GetActive as a bare bool; both end up as the same
    // test below.
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value.typeId() == QMetaType::Bool && value.toBool();
}

// The answers so far: the first yes tells at once, else the last answer tells no.
struct LockAnswers
{
    SessionEvents::LockAnswer done;
    int waiting = 0;
    bool told = false;

    void answer(bool locked)
    {
        --waiting;
        // With three questions, a first no leaves 2 waiting and tells nothing; a yes then tells
        // true at once, and the third reply is ignored because told is set.
        if (!locked && waiting > 0)
            return;
        tell(locked);
    }
    // The limit passed: what has not answered yet says no.
    void expire() { tell(false); }

private:
    void tell(bool locked)
    {
        // Keeps done to a single call, since late replies and the limit still arrive after the
        // result is out.
        if (told)
            return;
        told = true;
        done(locked);
    }
};

} // namespace

void DBusSessionEvents::readScreenLocked(LockAnswer done)
{
    // Shared by the timer and every watcher, so it lives until the last of them lets go. It has no
    // lock: call this on the main thread, where the limit fires, so that the replies arrive there
    // too.
    auto answers = std::make_shared<LockAnswers>();
    answers->done = std::move(done);
    // A call on a bus that is not there may never finish: the limit answers for it.
    mainExecutor().postAfter(Seconds(kScreenLockAnswerLimitMs / 1000.0),
                             [answers] { answers->expire(); });
    for (const auto& [bus, question] : lockQuestions()) {
        // If no bus is connected, nothing is asked and the limit reports not locked.
        if (!bus.isConnected())
            continue;
        // Replies are delivered by the event loop, after this loop has ended, so the count is
        // complete before the first one lowers it.
        ++answers->waiting;
        auto* watcher =
            new QDBusPendingCallWatcher(bus.asyncCall(question, kScreenLockAnswerLimitMs));
        QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                         [answers](QDBusPendingCallWatcher* answered) {
                             // Deferred, because the watcher is still emitting the signal that
                             // runs this.
                             answered->deleteLater();
                             answers->answer(saysYes(answered->reply()));
                         });
    }
}

void DBusSessionEvents::announce(Event event)
{
    // Called from a copy with the lock released, so an observer may add or remove observers
    // itself. One removed after the copy was made can still get this event.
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
