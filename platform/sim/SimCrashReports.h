#pragma once
// A scriptable source of diagnostic reports: tests and diagnostics deliver payloads themselves,
// and each subscriber receives them on the delivering thread.

#include "platform/CrashReports.h"

#include <mutex>

namespace quillon::platform::sim {

class SimCrashReports : public CrashReports
{
public:
    void subscribe(Subscriber subscriber) override;
    void deliver(const std::vector<DiagnosticPayload>& payloads);
    int subscriberCount() const;

private:
    mutable std::mutex m_lock;
    std::vector<Subscriber> m_subscribers;
};

} // namespace quillon::platform::sim
