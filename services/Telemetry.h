#pragma once
// Usage telemetry: small event records (a launch, each dictation's diagnostics, a slow
// processing, crashes and hangs) queued on disk and sent to the backend in batches, only while
// the user shares usage data. Without an explicit choice, sharing is on except in the regions of
// usageOptOutRegions.

#include "core/Json.h"
#include "core/ScopedOverride.h"

#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace quillon {

class CrashReporter;
class TelemetryQueue;

// The 39 region codes (upper case) where sharing is off unless the user turns it on.
const QStringList& usageOptOutRegions();

// The stored choice ("shareUsageData") when it is a boolean, else shareUsageDataDefault.
bool shareUsageDataEnabled();
// False when the current locale's region is in usageOptOutRegions.
bool shareUsageDataDefault();
// The stored choice when it is a boolean, else false.
bool shareUsageDataExplicit();
// Stores the choice. Unless sharing was explicitly on already, the queue is emptied: turning
// sharing off discards what is queued, and what was queued under the default alone is never
// sent with the user's consent.
void setShareUsageData(bool on);

// Queues one event and schedules its flush 2 s later; returns at once, from any thread. Only the
// properties the event's type may carry are kept, with free text masked; an event of a type we
// do not send, or with a number JSON cannot carry, is dropped.
void trackEvent(const QString& type, const JsonObject& props);

// At launch: drops a queue left from a run that shared when sharing is now off, tracks
// "app_launch", and subscribes the crash reporter (once per process).
void startTelemetry();

// Test hooks: while one lives, telemetry has a fresh queue (made on first use, so under the
// VirtualTime and path sandbox in place then) and a fresh crash reporter, and the locale's
// region is `region`.
struct TelemetryHooks
{
    std::optional<QString> region;

    TelemetryHooks();
    ~TelemetryHooks();
    TelemetryHooks(const TelemetryHooks&) = delete;
    TelemetryHooks& operator=(const TelemetryHooks&) = delete;

private:
    friend class TelemetryQueue;
    friend class CrashReporter;
    std::shared_ptr<TelemetryQueue> m_queue;
    std::unique_ptr<CrashReporter> m_crashReporter;
    ScopedOverride<TelemetryHooks> m_inPlace{*this};
};

} // namespace quillon
