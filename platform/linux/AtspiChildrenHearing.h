#pragma once
// Hears one application's reports that the children of its objects changed, for as long as a
// wait needs them: applications send only the events someone registered for, and a browser
// filling its pages sends many, so the event is registered and the application's signal heard
// only while a hearing is on. The signal arrives on the main thread's event loop; the waiting
// thread blocks on the next change with its own deadline.
//
// Threading: made, used and ended on one thread other than the main one. The owner's m_lock
// guards its m_childrenChanges and m_childrenHearings. Nothing waits for the bus under it: the
// registration is only sent there, so that it keeps its order with a deregistration.

#include "platform/linux/AtspiAccessibility.h"

namespace quillon::platform {

class AtspiAccessibility::ChildrenHearing
{
public:
    ChildrenHearing(const AtspiAccessibility& owner, QDBusConnection connection, QString service);
    ~ChildrenHearing();
    ChildrenHearing(const ChildrenHearing&) = delete;
    ChildrenHearing& operator=(const ChildrenHearing&) = delete;

    // Settled by the first change heard after this call.
    std::shared_ptr<SharedResult<void>> nextChange();

private:
    const AtspiAccessibility& m_owner;
    QDBusConnection m_connection;
    const QString m_service;
    std::shared_ptr<SharedResult<void>> m_pending; // the change waited for last
};

} // namespace quillon::platform
