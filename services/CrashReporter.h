#pragma once
// The crash reporter: subscribed at launch to the system's diagnostic reports, it forwards each
// report that holds a crash or a hang as a telemetry event, so reports reach the backend under the
// same consent as all other usage data. It keeps nothing itself.

#include "platform/CrashReports.h"

#include <QString>

#include <optional>
#include <vector>

namespace quillon {

class CrashReporter
{
public:
    static constexpr qsizetype kPayloadLimitBytes = 50'000;

    // The reporter of the active TelemetryHooks, else the one in place (the application's
    // services own it), else one made on first use for code running without them.
    static CrashReporter& shared();

    // Subscribes to the platform's reports; a second call does nothing. Main executor.
    void start();
    bool started() const { return m_started; }

    // Tracks one event per payload that holds crashes ("crash") or else hangs ("hang").
    static void report(const std::vector<platform::DiagnosticPayload>& payloads);

    struct Event
    {
        QString type;
        // The report's first 50,000 bytes as text, the home folder shown as "~".
        QString payload;
    };
    // The event a payload becomes, or none for reports of other kinds.
    static std::optional<Event> eventFor(const platform::DiagnosticPayload& payload);

private:
    bool m_started = false;
};

} // namespace quillon
