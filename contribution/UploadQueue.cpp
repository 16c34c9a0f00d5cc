#include "contribution/UploadQueue.h"

#include "contribution/AbortRecords.h"
#include "contribution/Consent.h"
#include "contribution/ContributeEnvironment.h"
#include "core/Files.h"
#include "core/ScopedOverride.h"
#include "core/VirtualTime.h"
#include "platform/Paths.h"
#include "services/TestBuild.h"

#include <QDir>

#include <algorithm>
#include <mutex>
#include <set>

namespace quillon::Contribute {

namespace {

// The abort runner starts this long after the earliest record falls due.
constexpr double kAbortRunSlack = 0.2;

const QString kDir = QStringLiteral("dir");
const QString kAt = QStringLiteral("at");
const QString kContributor = QStringLiteral("contributor");
const QString kAccount = QStringLiteral("account");
const QString kTerms = QStringLiteral("terms");
const QString kSession = QStringLiteral("session");
const QString kFinishing = QStringLiteral("finishing");

struct QueueState
{
    // Guards every member below.
    std::mutex lock;
    // The file the entries came from; another file in place reloads them.
    std::optional<QString> loadedFrom;
    std::vector<QueueEntry> entries;
    bool drainClaimed = false;
    std::optional<CurrentUpload> current;
};

QueueState& state()
{
    static QueueState shared;
    return shared;
}

// The entries of the file in place, loaded on first use. Under the lock.
std::vector<QueueEntry>& entries(QueueState& queue)
{
    const QString path = queueFilePath();
    if (queue.loadedFrom != path) {
        queue.entries = readQueue(path);
        queue.loadedFrom = path;
    }
    return queue.entries;
}

// Under the lock; a failed write leaves the change in memory for the next write to carry.
void writeQueue(const QueueState& queue)
{
    JsonArray array(queue.entries.begin(), queue.entries.end());
    (void)writeAtomically(*queue.loadedFrom,
                          writeJson(JsonValue(std::move(array)), {.escapeSlashes = true}), 0600);
}

std::optional<QString> dirOf(const QueueEntry& entry)
{
    return entry.value(kDir).stringValue();
}

QueueEntry* entryOf(std::vector<QueueEntry>& all, const QString& dir)
{
    const auto found = std::find_if(all.begin(), all.end(),
                                    [&](const QueueEntry& entry) { return dirOf(entry) == dir; });
    return found == all.end() ? nullptr : &*found;
}

// The record of a removed entry, none when nothing is to be reported.
std::optional<JsonObject> abortRecord(const QueueEntry& entry, AbortAll all, AbortRunning running,
                                      const std::optional<QString>& runningDir, double now)
{
    const std::optional<QString> session = entry.value(kSession).stringValue();
    const std::optional<QString> contributor = entry.value(kContributor).stringValue();
    if (!session || !contributor)
        return std::nullopt;
    const bool isRunning = running == AbortRunning::yes && runningDir && dirOf(entry) == runningDir;
    if (!isRunning && all == AbortAll::no)
        return std::nullopt;
    JsonObject record{{kContributor, *contributor},
                      {kSession, *session},
                      {QStringLiteral("after"), isRunning ? now + abortDelay() : now}};
    if (entry.value(kFinishing) == JsonValue(true))
        record.insert(QStringLiteral("keep"), true);
    return record;
}

void trimQueue(const std::set<QString>& dirs)
{
    updateQueue(AbortAll::yes, AbortRunning::yes, [&](const QueueEntry& entry) {
        return dirs.count(dirOf(entry).value_or(QString())) > 0;
    });
    cancelCurrentUploadIf([&](const CurrentUpload& upload) { return dirs.count(upload.dir) > 0; });
}

} // namespace

Executor& contributeQueue()
{
    // Under a test's virtual time its pool, which runs in order on the test thread.
    if (Executor* virtualPool = VirtualTime::installedPool())
        return *virtualPool;
    return ScopedOverride<ContributeQueue>::required("contribution queue");
}

double secondsSince1970(WallTime at)
{
    return std::chrono::duration<double>(at.time_since_epoch()).count();
}

QString queueFileName(const std::optional<QString>& bundleId)
{
    const QString id = bundleId && !bundleId->isEmpty() ? *bundleId : QStringLiteral("debug");
    return QStringLiteral("contribute-queue.") + id + QStringLiteral(".json");
}

QString queueFilePath()
{
    if (const ContributeEnvironment* environment = ContributeEnvironment::installed();
        environment && !environment->queueFile.isEmpty())
        return environment->queueFile;
    const QString folder = platform::paths::applicationSupport();
    QDir().mkpath(folder);
    return QDir(folder).filePath(queueFileName(TestBuild::bundleId()));
}

std::vector<QueueEntry> readQueue(const QString& path)
{
    const Result<QByteArray> bytes = readRegularFile(path, kQueueFileLimitBytes, Links::Refuse);
    if (!bytes)
        return {};
    const Result<JsonValue> parsed = parseJson(*bytes);
    if (!parsed || !parsed->isArray())
        return {};
    const JsonArray& array = parsed->toArray();
    if (!std::all_of(array.begin(), array.end(), [](const JsonValue& v) { return v.isObject(); }))
        return {};
    std::vector<QueueEntry> kept;
    for (const JsonValue& value : array) {
        const JsonObject& entry = value.toObject();
        if (entry.value(kContributor).isString() && entry.value(kAccount).isString() &&
            entry.value(kTerms).isString())
            kept.push_back(entry);
    }
    return kept;
}

void reloadQueue()
{
    QueueState& queue = state();
    std::lock_guard guard(queue.lock);
    queue.loadedFrom.reset();
    (void)entries(queue);
}

void addToQueue(const QString& dir, WallTime date, const QString& contributor,
                const QString& account, const QString& terms, const std::function<bool()>& admitted)
{
    std::set<QString> trimmed;
    {
        QueueState& queue = state();
        std::lock_guard guard(queue.lock);
        if (!admitted())
            return;
        std::vector<QueueEntry>& all = entries(queue);
        std::erase_if(all, [&](const QueueEntry& entry) { return dirOf(entry) == dir; });
        all.push_back(JsonObject{{kDir, dir},
                                 {kAt, secondsSince1970(date) + kDueAfterSeconds},
                                 {kContributor, contributor},
                                 {kAccount, account},
                                 {kTerms, terms}});
        writeQueue(queue);
        const std::size_t excess = all.size() > std::size_t(kMaxQueueEntries)
                                       ? all.size() - std::size_t(kMaxQueueEntries)
                                       : 0;
        for (std::size_t i = 0; i < excess; ++i)
            if (const std::optional<QString> old = dirOf(all[i]))
                trimmed.insert(*old);
    }
    if (!trimmed.empty())
        contributeQueue().post([trimmed] { trimQueue(trimmed); });
}

void updateQueue(AbortAll all, AbortRunning running,
                 const std::function<bool(const QueueEntry&)>& picked)
{
    std::optional<double> delay;
    {
        QueueState& queue = state();
        std::lock_guard guard(queue.lock);
        std::vector<QueueEntry>& kept = entries(queue);
        std::vector<QueueEntry> removed;
        std::erase_if(kept, [&](const QueueEntry& entry) {
            if (!picked(entry))
                return false;
            removed.push_back(entry);
            return true;
        });
        if (removed.empty())
            return;
        writeQueue(queue);
        const std::optional<QString> runningDir =
            queue.current ? std::optional(queue.current->dir) : std::nullopt;
        const double now = secondsSince1970(currentClock().wallTime());
        std::vector<JsonObject> records;
        for (const QueueEntry& entry : removed)
            if (std::optional<JsonObject> record =
                    abortRecord(entry, all, running, runningDir, now))
                records.push_back(std::move(*record));
        if (records.empty())
            return;
        recordAborts(records);
        double earliest = records.front().value(QStringLiteral("after")).toDouble();
        for (const JsonObject& record : records)
            earliest = std::min(earliest, record.value(QStringLiteral("after")).toDouble());
        delay = std::max(0.0, earliest - now);
    }
    scheduleAborts(*delay + kAbortRunSlack);
}

bool recordSession(const QString& dir, const QString& session)
{
    QueueState& queue = state();
    std::lock_guard guard(queue.lock);
    QueueEntry* entry = entryOf(entries(queue), dir);
    if (!entry)
        return false;
    if (!entry->contains(kSession)) {
        entry->insert(kSession, session);
        writeQueue(queue);
    }
    return true;
}

void markFinishing(const QString& dir)
{
    QueueState& queue = state();
    std::lock_guard guard(queue.lock);
    QueueEntry* entry = entryOf(entries(queue), dir);
    if (!entry || entry->contains(kFinishing))
        return;
    entry->insert(kFinishing, true);
    writeQueue(queue);
}

bool isFinishing(const QString& dir)
{
    QueueState& queue = state();
    std::lock_guard guard(queue.lock);
    const QueueEntry* entry = entryOf(entries(queue), dir);
    return entry && entry->value(kFinishing) == JsonValue(true);
}

bool isQueued(const QString& dir)
{
    QueueState& queue = state();
    std::lock_guard guard(queue.lock);
    return entryOf(entries(queue), dir) != nullptr;
}

std::vector<QueueEntry> takeDueEntries(WallTime now)
{
    QueueState& queue = state();
    std::lock_guard guard(queue.lock);
    if (queue.drainClaimed)
        return {};
    const double limit = secondsSince1970(now);
    std::vector<QueueEntry> due;
    for (const QueueEntry& entry : entries(queue)) {
        const JsonValue& at = entry.value(kAt);
        if (!at.isNumber() || at.toDouble() <= limit)
            due.push_back(entry);
    }
    if (!due.empty())
        queue.drainClaimed = true;
    return due;
}

void releaseDrainClaim()
{
    QueueState& queue = state();
    std::lock_guard guard(queue.lock);
    queue.drainClaimed = false;
}

void dropContributor(const QString& id)
{
    if (defaults().string(QString::fromLatin1(kContributorIdKey)) == id)
        defaults().remove(QString::fromLatin1(kContributorIdKey));
    updateQueue(AbortAll::no, AbortRunning::no, [&](const QueueEntry& entry) {
        return entry.value(kContributor).stringValue() == id;
    });
}

void removeLegacyQueue(const QString& folder)
{
    (void)removeTree(QDir(folder).filePath(QStringLiteral("contribute-queue.json")));
    defaults().remove(QStringLiteral("contributeData"));
}

std::vector<QueueSnapshotEntry> queueSnapshot()
{
    QueueState& queue = state();
    std::lock_guard guard(queue.lock);
    std::vector<QueueSnapshotEntry> snapshot;
    for (const QueueEntry& entry : entries(queue))
        snapshot.push_back({dirOf(entry), entry.value(kContributor).stringValue(),
                            entry.value(kSession).stringValue()});
    return snapshot;
}

void setCurrentUpload(std::optional<CurrentUpload> upload)
{
    QueueState& queue = state();
    std::lock_guard guard(queue.lock);
    queue.current = std::move(upload);
}

void cancelCurrentUploadIf(const std::function<bool(const CurrentUpload&)>& picked)
{
    std::optional<CancelToken> cancel;
    {
        QueueState& queue = state();
        std::lock_guard guard(queue.lock);
        if (queue.current && picked(*queue.current))
            cancel = queue.current->cancel;
    }
    // Outside the lock: cancellation runs its callbacks on this thread.
    if (cancel)
        cancel->cancel();
}

} // namespace quillon::Contribute
