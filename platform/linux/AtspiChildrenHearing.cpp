/*
 * Counts the hearings running for each application and keeps the bus subscriptions in step: the
 * registry is told at the first and last hearing overall, while the signal is connected and
 * disconnected at the first and last hearing of one application. A waiter takes a result from
 * nextChange, which parks it in the owner's table under the service name. A reported change ends
 * in noteChildrenChanged, which takes out that service's results and settles them.
 */
#include "platform/linux/AtspiChildrenHearing.h"

#include "core/SharedResult.h"

namespace quillon::platform {

namespace {

const QString kRegistry = QStringLiteral("org.a11y.atspi.Registry");
const QString kRegistryPath = QStringLiteral("/org/a11y/atspi/registry");
const QString kObjectEvents = QStringLiteral("org.a11y.atspi.Event.Object");
const QString kChildrenChanged = QStringLiteral("ChildrenChanged");
// The registry's spelling of the event; the signal itself is matched by the interface and member
// above.
const QString kChildrenChangedEvent = QStringLiteral("object:children-changed");

// Sent, not called: the registry's answer is not awaited, and the messages leave in the order
// they were sent.
void tellRegistry(const QDBusConnection& connection, const QString& method)
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(kRegistry, kRegistryPath, kRegistry, method);
    message.setArguments({kChildrenChangedEvent});
    connection.send(message);
}

} // namespace

AtspiAccessibility::ChildrenHearing::ChildrenHearing(const AtspiAccessibility& owner,
                                                     QDBusConnection connection, QString service)
    : m_owner(owner)
    , m_connection(std::move(connection))
    , m_service(std::move(service))
{
    bool firstOfTheApplication = false;
    {
        std::lock_guard lock(m_owner.m_lock);
        if (m_owner.m_childrenHearings.isEmpty())
            tellRegistry(m_connection, QStringLiteral("RegisterEvent"));
        // With two hearings of one service the count goes 0, 1, 2: the first sees 0 and connects,
        // the second sees 1 and does not.
        firstOfTheApplication = m_owner.m_childrenHearings[m_service]++ == 0;
    }
    // A second hearing of the same application shares the first one's signal.
    if (firstOfTheApplication)
        m_connection.connect(m_service, QString(), kObjectEvents, kChildrenChanged,
                             m_owner.m_listener.get(), SLOT(childrenChanged(QDBusMessage)));
}

AtspiAccessibility::ChildrenHearing::~ChildrenHearing()
{
    bool lastOfTheApplication = false;
    {
        std::lock_guard lock(m_owner.m_lock);
        if (m_pending)
            m_owner.m_childrenChanges.remove(m_service, m_pending);
        lastOfTheApplication = --m_owner.m_childrenHearings[m_service] == 0;
        if (lastOfTheApplication)
            m_owner.m_childrenHearings.remove(m_service);
        // Tested after the zero entry is gone, since an empty table stands for no hearing at all.
        if (m_owner.m_childrenHearings.isEmpty())
            tellRegistry(m_connection, QStringLiteral("DeregisterEvent"));
    }
    if (lastOfTheApplication)
        m_connection.disconnect(m_service, QString(), kObjectEvents, kChildrenChanged,
                                m_owner.m_listener.get(), SLOT(childrenChanged(QDBusMessage)));
}

std::shared_ptr<SharedResult<void>> AtspiAccessibility::ChildrenHearing::nextChange()
{
    // Callers take the result before they look at the application, so a change between the look
    // and the wait still settles it.
    auto change = std::make_shared<SharedResult<void>>();
    std::lock_guard lock(m_owner.m_lock);
    // The one before, unless a change settled it and took it away already.
    if (m_pending)
        m_owner.m_childrenChanges.remove(m_service, m_pending);
    m_pending = change;
    m_owner.m_childrenChanges.insert(m_service, change);
    return change;
}

void AtspiAccessibility::noteChildrenChanged(const QString& service)
{
    QList<std::shared_ptr<SharedResult<void>>> changed;
    {
        std::lock_guard lock(m_lock);
        // Taken out under the lock, so each result is settled once; settled after its release, so
        // a woken thread can take m_lock at once.
        changed = m_childrenChanges.values(service);
        m_childrenChanges.remove(service);
    }
    for (const std::shared_ptr<SharedResult<void>>& change : changed)
        change->succeed();
}

} // namespace quillon::platform
