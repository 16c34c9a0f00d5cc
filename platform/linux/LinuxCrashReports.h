#pragma once
// Linux has no per-application crash and hang reports to subscribe to; this source takes
// subscribers and delivers nothing. A collector (a core-dump or watchdog reader) can come behind
// the same interface later.

#include "platform/CrashReports.h"

namespace quillon::platform {

class LinuxCrashReports : public CrashReports
{
public:
    void subscribe(Subscriber) override {}
};

} // namespace quillon::platform
