#pragma once
// The usage log file, "usage.json" in the application-support folder: one compact JSON array of
// usage entries. An element that cannot be read costs only itself: the readable entries are
// kept, and the file as found is first copied aside so that the next save loses nothing.

#include "history/UsageEntry.h"

#include <QString>

#include <vector>

namespace quillon::history {

struct UsageLogRead
{
    std::vector<UsageEntry> entries;
    // Some or all of the file could not be read.
    bool damaged = false;
    // The damaged file could not be copied aside: it must not be overwritten.
    bool keepFile = false;
    QString setAsidePath;
};

// "usage.json" in the application-support folder.
QString usageLogPath();

UsageLogRead readUsageLog(const QString& path);

// Writes the entries atomically, creating the folder when missing; false when nothing was written.
bool writeUsageLog(const QString& path, const std::vector<UsageEntry>& entries);

} // namespace quillon::history
