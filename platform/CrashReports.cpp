/*
 * Chooses the report source; the simulated or Linux one is built at first use.
 */
#include "platform/CrashReports.h"

#include "platform/linux/LinuxCrashReports.h"
#include "platform/sim/SimCrashReports.h"

namespace quillon::platform {

CrashReports& crashReports()
{
    return selectFacility<CrashReports, sim::SimCrashReports, LinuxCrashReports>();
}

} // namespace quillon::platform
