#include "platform/sim/SimCrashReports.h"

namespace quillon::platform::sim {

void SimCrashReports::subscribe(Subscriber subscriber)
{
    std::lock_guard lock(m_lock);
    m_subscribers.push_back(std::move(subscriber));
}

void SimCrashReports::deliver(const std::vector<DiagnosticPayload>& payloads)
{
    std::vector<Subscriber> subscribers;
    {
        std::lock_guard lock(m_lock);
        subscribers = m_subscribers;
    }
    for (const Subscriber& subscriber : subscribers)
        subscriber(payloads);
}

int SimCrashReports::subscriberCount() const
{
    std::lock_guard lock(m_lock);
    return int(m_subscribers.size());
}

} // namespace quillon::platform::sim
