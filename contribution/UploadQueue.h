#pragma once
// The persistent upload queue: sessions handed over after a recording wait here until they are
// due (200 s later) and a drain uploads them. The file carries the queue across launches; the
// in-memory copy is authoritative once loaded and the file is rewritten after every change.
// Entries are JSON objects keyed by the session folder ("dir"); keys this code does not know are
// kept through a load and a write.
//
// The shared state (the queue, the drain claim, the upload in progress) is guarded by one lock
// and touched only in short blocks; work that must wait (the trimming, the abort runner, the
// drains) goes to the serial queue "quillon.contribute". Any thread.

#include "core/CancelToken.h"
#include "core/Clock.h"
#include "core/Executor.h"
#include "core/Json.h"
#include "core/WorkerExecutor.h"

#include <QString>

#include <functional>
#include <optional>
#include <vector>

namespace quillon::Contribute {

using QueueEntry = JsonObject;

// Entries are due this long after the hand-over.
inline constexpr double kDueAfterSeconds = 200;
inline constexpr int kMaxQueueEntries = 50;
// The queue file is a few kilobytes at its cap; anything far larger is not ours.
inline constexpr qint64 kQueueFileLimitBytes = 4 * 1024 * 1024;

// The serial queue of the contribution's waiting work: the one in place (the application's
// services own one, or a test's scope).
Executor& contributeQueue();
class ContributeQueue : public WorkerExecutor
{
public:
    ContributeQueue()
        : WorkerExecutor("quillon.contribute", 1)
    {
    }
};

// "contribute-queue.<id>.json", "debug" standing in for a missing or empty id.
QString queueFileName(const std::optional<QString>& bundleId);
// The environment's file, else the application-support folder (made when missing) and the name.
QString queueFilePath();
// The entries of a queue file; a missing, oversized or malformed file gives none, an entry
// without "contributor", "account" or "terms" texts is dropped.
std::vector<QueueEntry> readQueue(const QString& path);
// Replaces the in-memory queue by the file's.
void reloadQueue();

// The hand-over: replaces the folder's earlier entry (without an abort record) and appends one
// due kDueAfterSeconds after `date`; trims to the newest kMaxQueueEntries on the serial queue.
// `admitted` decides under the queue's lock, so a withdrawal that empties the queue cannot fall
// between the decision and the entry.
void addToQueue(
    const QString& dir, WallTime date, const QString& contributor, const QString& account,
    const QString& terms, const std::function<bool()>& admitted = [] { return true; });

// Which removed entries are reported to the backend as aborted.
enum class AbortAll { no, yes };
enum class AbortRunning { no, yes };
// Removes the entries the predicate picks, records aborts for those whose upload began (all of
// them, or only the one uploading now, due after the abort delay) and schedules the runner.
void updateQueue(AbortAll all, AbortRunning running,
                 const std::function<bool(const QueueEntry&)>& picked);

// Attaches the upload session id unless the entry has one; false when the folder has no entry.
bool recordSession(const QString& dir, const QString& session);
// Marks the folder's entry as about to finish.
void markFinishing(const QString& dir);
bool isFinishing(const QString& dir);
bool isQueued(const QString& dir);
// The due entries for one drain, copied, with the drain claim taken; none while another drain
// holds the claim.
std::vector<QueueEntry> takeDueEntries(WallTime now);
void releaseDrainClaim();
// Forgets a contributor id the backend reports deleted, and its entries without aborts.
void dropContributor(const QString& id);
// Deletes the earlier version's queue file in `folder` and its settings key.
void removeLegacyQueue(const QString& folder);

struct QueueSnapshotEntry
{
    std::optional<QString> dir;
    std::optional<QString> contributor;
    std::optional<QString> session;
};
std::vector<QueueSnapshotEntry> queueSnapshot();

// The upload in progress: its cancel token, folder and contributor.
struct CurrentUpload
{
    CancelToken cancel;
    QString dir;
    QString contributor;
};
void setCurrentUpload(std::optional<CurrentUpload> upload);
// Cancels the upload in progress when the predicate picks it.
void cancelCurrentUploadIf(const std::function<bool(const CurrentUpload&)>& picked);

// Seconds since 1970.
double secondsSince1970(WallTime at);

} // namespace quillon::Contribute
