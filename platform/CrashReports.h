#pragma once
// The system's diagnostic reports about this application: crashes, hangs and other exceptions,
// handed to subscribers whenever the system delivers them.

#include "platform/Facility.h"

#include <QByteArray>

#include <functional>
#include <optional>
#include <vector>

namespace quillon::platform {

// One delivered report. Each list is given by its number of diagnostics, and is absent when the
// report has no such list at all.
struct DiagnosticPayload
{
    std::optional<int> crashDiagnostics;
    std::optional<int> hangDiagnostics;
    std::optional<int> cpuExceptionDiagnostics;
    std::optional<int> diskWriteExceptionDiagnostics;
    // The whole report as JSON.
    QByteArray jsonRepresentation;
};

class CrashReports
{
public:
    // Runs on a thread of the source's choosing.
    using Subscriber = std::function<void(const std::vector<DiagnosticPayload>& payloads)>;

    virtual ~CrashReports() = default;
    virtual void subscribe(Subscriber subscriber) = 0;
};

// The process-wide source: the simulated one with QUILLON_PLATFORM=sim, else the Linux one.
CrashReports& crashReports();

// Test hook: puts a source in place for one scope.
using ScopedCrashReports = ScopedFacility<CrashReports>;

} // namespace quillon::platform
