#pragma once
// What happened the last time images were pasted into each web site on this machine: a verdict
// that they landed counts for 60 days, one that they did not for 7 days; at most 300 sites.
// Kept in "web-images.json" in the application support folder. Main thread only; the file is
// written on the serial queue "quillon.webimages".

#include "core/Clock.h"
#include "paste/CachedJsonFile.h"

#include <QString>

#include <map>
#include <optional>

namespace quillon::WebImageMemory {

struct Entry
{
    bool ok = false;
    WallTime at;
    bool operator==(const Entry&) const = default;
};
// By site key (PasteDomains::hostKey).
using Entries = std::map<QString, Entry>;

// The memory and its file's writer, with the writer's queue: the application's services own
// one, and a test or a tool puts its own in place for its scope
// (ScopedInstance<WebImageMemory::Store>). Nothing makes one of its own: using the memory with
// none in place ends the process. Its end waits for the queued writes (at most 2 s).
class Store
{
public:
    Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    CachedJsonFile<Entries>& file() { return m_file; }

private:
    CachedJsonFile<Entries> m_file;
};

constexpr double kLandedLifetimeSeconds = 5184000;
constexpr double kFailedLifetimeSeconds = 604800;
constexpr std::size_t kMostEntries = 300;

// The memory, read from its file on first use.
const Entries& load();
// The still valid verdict for the host's site.
std::optional<bool> lookup(const QString& host);
// Merges the file with the memory (the later verdict of a site wins), sets the host's verdict,
// trims and queues the write of the file.
void record(const QString& host, bool ok, WallTime at);
// The file holds at most 300 short entries.
inline constexpr qint64 kFileLimitBytes = 1 << 20;
// Without expired entries, the newest 300.
Entries trimmed(Entries entries, WallTime now);
// Waits for queued writes (at most 2 s), then makes the file the memory's and forgets the
// memory.
void useFile(const QString& path);
QString currentFile();

} // namespace quillon::WebImageMemory
