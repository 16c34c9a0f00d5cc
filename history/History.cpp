/*
 * Joins the session folders on disk with the saved usage log and keeps both lists current. File
 * work runs on the pool with copied inputs; results return to the main thread, where the lists
 * change and observers are told. A reload scans, overlays usage data on the scanned items, then
 * adds missing log entries. A new recording goes the other way: its entry enters the log first,
 * and the reload that follows brings its folder into the items. Deleting touches folders and items
 * but leaves the log alone.
 */
#include "history/History.h"

#include "core/Calendar.h"
#include "core/Executor.h"
#include "core/Files.h"
#include "history/UsageLog.h"
#include "platform/MediaDuration.h"
#include "platform/Workspace.h"
#include "services/SessionFileReads.h"
#include "services/SessionFiles.h"
#include "services/SessionStore.h"
#include "services/SessionText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

#include <algorithm>
#include <cmath>

namespace quillon::history {

namespace {

std::optional<QString> nonEmpty(const QString& text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

// Fills the empty function members, so the rest of the class can call them without checking.
History::Dependencies completed(History::Dependencies dependencies)
{
    if (!dependencies.cleanupCount)
        dependencies.cleanupCount = transcriptCleanupCount;
    if (!dependencies.videoDuration)
        dependencies.videoDuration = [](const QString& path) {
            // The service is looked up at the time of the call, not when the store is made.
            return platform::mediaDuration().seconds(path);
        };
    if (!dependencies.moveToTrash)
        dependencies.moveToTrash = [](const QString& folder) { return QFile::moveToTrash(folder); };
    if (!dependencies.scanSessions)
        dependencies.scanSessions = History::scanSessions;
    return dependencies;
}

} // namespace

History& History::shared()
{
    // The override is tested on each call, so a store put in place later takes precedence over a
    // fallback already made.
    if (History* inPlace = ScopedOverride<History>::active())
        return *inPlace;
    static History outsideTheApplication;
    return outsideTheApplication;
}

History::History()
    : History(Dependencies{})
{
}

History::History(Dependencies dependencies)
    : m_dependencies(completed(std::move(dependencies)))
    , m_dataFolder(QDir::cleanPath(sessionsRoot()))
    , m_usagePath(usageLogPath())
{
    UsageLogRead log = readUsageLog(m_usagePath);
    m_usage = std::move(log.entries);
    m_keepLogFile = log.keepFile;
}

int History::addObserver(std::function<void()> observer)
{
    m_observers.emplace_back(m_nextObserver, std::move(observer));
    // Tokens count up from 1 and are not reused after a removal.
    return m_nextObserver++;
}

void History::removeObserver(int token)
{
    std::erase_if(m_observers, [token](const auto& entry) { return entry.first == token; });
}

void History::notify()
{
    // Iterating over a copy lets an observer add or remove observers while it runs. One removed
    // during the round is still called in that round.
    const auto observers = m_observers;
    for (const auto& [token, observer] : observers)
        observer();
}

void History::reload()
{
    if (m_loading) {
        // Three requests during a running scan set the same flag and lead to one further scan,
        // which applyReload starts.
        m_again = true;
        return;
    }
    m_loading = true;
    // Sessions whose log entry already has a filler count are skipped below, which saves reading
    // their original text on each reload.
    QSet<QString> counted;
    for (const UsageEntry& entry : m_usage) {
        if (entry.fillers)
            counted.insert(entry.key);
    }
    // The pool job may outlive the store. It works on captured copies and uses `this` only in the
    // main-thread step, after the weak pointer shows the store still exists.
    const std::weak_ptr<int> alive = m_alive;
    pool().post([this, alive, counted, folder = m_dataFolder, scan = m_dependencies.scanSessions,
                 counter = m_dependencies.cleanupCount] {
        std::vector<HistoryItem> scanned = scan(folder);
        CleanupCounts counts;
        for (const HistoryItem& item : scanned) {
            if (counted.contains(item.id) || item.speech.isEmpty())
                continue;
            if (const auto count = cleanupCounts(item, counter))
                counts.insert(item.id, *count);
        }
        mainExecutor().post([this, alive, scanned = std::move(scanned), counts]() mutable {
            if (!alive.expired())
                applyReload(std::move(scanned), counts);
        });
    });
}

std::vector<HistoryItem> History::scanSessions(const QString& dataFolder)
{
    std::vector<HistoryItem> items;
    const QDir folder(dataFolder);
    // Hidden entries are left out: QDir skips names that begin with a dot unless asked.
    for (const QString& name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        if (auto item = HistoryItem::load(folder.filePath(name)))
            items.push_back(std::move(*item));
    }
    std::stable_sort(items.begin(), items.end(),
                     [](const HistoryItem& a, const HistoryItem& b) { return a.date > b.date; });
    return items;
}

std::optional<CleanupCount> History::cleanupCounts(const HistoryItem& item,
                                                   const CleanupCounter& counter)
{
    if (item.speech.isEmpty())
        return std::nullopt;
    // Comparing with the text before the first edit keeps later edits by the user out of the
    // clean-up count. The current speech serves when that file is unreadable or holds no speech.
    QString cleaned = item.speech;
    if (const auto original =
            SessionFiles::readSessionText(item.dir, SessionFiles::kSessionBeforeFirstEdit)) {
        const QString originalSpeech = sessionSpeech(*original).text;
        if (!originalSpeech.isEmpty())
            cleaned = originalSpeech;
    }
    return counter(item.raw, cleaned);
}

void History::applyReload(std::vector<HistoryItem> scanned, const CleanupCounts& counts)
{
    // The merge works on a copy, so the backfill below still sees the items as they were scanned.
    m_items = mergeUsage(scanned);
    backfillUsage(scanned, counts);
    m_loaded = true;
    // Must be cleared before the repeat below; otherwise reload() would merely set m_again again
    // and no scan would start.
    m_loading = false;
    notify();
    if (m_again) {
        m_again = false;
        reload();
    }
}

std::vector<HistoryItem> History::mergeUsage(std::vector<HistoryItem> items) const
{
    // The first entry wins when a key occurs twice. The pointers stay valid because m_usage is not
    // changed during the merge.
    QHash<QString, const UsageEntry*> byKey;
    for (const UsageEntry& entry : m_usage) {
        if (!byKey.contains(entry.key))
            byKey.insert(entry.key, &entry);
    }
    for (HistoryItem& item : items) {
        const UsageEntry* entry = byKey.value(item.id);
        if (!entry)
            continue;
        // If this holds, the logged app and bundle id replace the scanned ones even where the log
        // has none; otherwise the app found in the events stays.
        if (entry->pasted) {
            item.app = entry->app;
            item.bundleID = entry->bundleID;
            item.pasted = entry->pasted;
        }
        // A logged duration of 0 leaves the scanned estimate in place.
        if (entry->duration > 0)
            item.duration = entry->duration;
    }
    return items;
}

void History::backfillUsage(const std::vector<HistoryItem>& scanned, const CleanupCounts& counts)
{
    bool changed = false;
    for (UsageEntry& entry : m_usage) {
        const auto found = counts.constFind(entry.key);
        // A count already in the log is not replaced.
        if (!entry.fillers && found != counts.constEnd()) {
            entry.setCleanup(*found);
            changed = true;
        }
    }
    QSet<QString> keys;
    for (const UsageEntry& entry : m_usage)
        keys.insert(entry.key);
    std::vector<UsageEntry> added;
    for (const HistoryItem& item : scanned) {
        // A session with neither speech nor screenshots gets no entry, matching what add() does
        // for an empty one.
        if (!keys.contains(item.id) && (!item.speech.isEmpty() || !item.shots.isEmpty()))
            added.push_back(UsageEntry::fromItem(item, counts));
    }
    if (!added.empty()) {
        m_usage.insert(m_usage.end(), added.begin(), added.end());
        // Found sessions may be older than logged ones, so the log is put back in order, oldest
        // first.
        std::stable_sort(m_usage.begin(), m_usage.end(),
                         [](const UsageEntry& a, const UsageEntry& b) { return a.date < b.date; });
    }
    // A reload that finds nothing new does not write the file.
    if (!added.empty() || changed)
        saveUsage();
}

void History::recordSession(const QString& sessionFolder, bool pasted)
{
    std::optional<QString> app;
    std::optional<QString> bundleID;
    // Read before posting, since another application may be in front by the time the pool job
    // runs.
    if (const auto front = platform::workspace().frontApplication()) {
        app = nonEmpty(front->localizedName);
        bundleID = nonEmpty(front->bundleId);
    }
    const std::weak_ptr<int> alive = m_alive;
    pool().post([this, alive, sessionFolder, pasted, app, bundleID, dependencies = m_dependencies] {
        auto item = HistoryItem::load(sessionFolder);
        if (!item)
            return;
        // Must be worked out before the item is moved into makeEntry.
        const bool empty = item->speech.isEmpty() && item->shots.isEmpty();
        UsageEntry entry = makeEntry(std::move(*item), pasted, app, bundleID, dependencies);
        mainExecutor().post([this, alive, entry = std::move(entry), empty] {
            if (!alive.expired())
                add(entry, empty);
        });
    });
}

UsageEntry History::makeEntry(HistoryItem item, bool pasted, const std::optional<QString>& app,
                              const std::optional<QString>& bundleID,
                              const Dependencies& dependencies)
{
    const auto videoSeconds = dependencies.videoDuration(sessionVideo(item.dir));
    // A usable video length replaces the estimate: with an estimate of 12.5, a video of 14.2 gives
    // 14.2, while none, 0 or NaN leaves 12.5.
    if (videoSeconds && std::isfinite(*videoSeconds) && *videoSeconds > 0)
        item.duration = *videoSeconds;
    item.pasted = pasted;
    // Without a paste, even the app that loading took from the events is dropped.
    item.app = pasted ? app : std::nullopt;
    item.bundleID = pasted ? bundleID : std::nullopt;
    UsageEntry entry = UsageEntry::fromItem(item);
    entry.setCleanup(cleanupCounts(item, dependencies.cleanupCount));
    return entry;
}

void History::add(UsageEntry entry, bool emptySession)
{
    // Recording the same key again replaces its entry. If the session is now empty, the old entry
    // goes and none takes its place.
    std::erase_if(m_usage, [&entry](const UsageEntry& old) { return old.key == entry.key; });
    if (!emptySession)
        m_usage.push_back(std::move(entry));
    saveUsage();
    // Observers see the new usage at once; the item list follows when the reload is applied.
    notify();
    reload();
}

void History::saveUsage()
{
    if (m_keepLogFile)
        return;
    writeUsageLog(m_usagePath, m_usage);
}

void History::resetUsage()
{
    m_usage.clear();
    saveUsage();
    notify();
}

bool History::isInDataFolder(const QString& folder) const
{
    const QFileInfo info(folder);
    // Accepts direct children alone: for data folder /d, /d/a passes, while /d/a/b, /d/.a and a
    // symbolic link do not. This check guards the trash and removal calls.
    return !info.isSymLink() && QDir::cleanPath(info.absolutePath()) == m_dataFolder &&
           !info.fileName().isEmpty() && !info.fileName().startsWith(u'.');
}

bool History::deleteItem(const HistoryItem& item, const std::function<bool()>& removeForGood)
{
    // An item outside the data folder skips the disk work and is merely dropped from the list.
    if (isInDataFolder(item.dir) && !m_dependencies.moveToTrash(item.dir)) {
        // Nothing is deleted for good on a guess: the user decides.
        if (!removeForGood || !removeForGood())
            return false;
        removeTree(item.dir);
    }
    std::erase_if(m_items, [&item](const HistoryItem& listed) { return listed.id == item.id; });
    notify();
    return true;
}

void History::deleteAll()
{
    for (const HistoryItem& item : m_items) {
        if (isInDataFolder(item.dir))
            m_dependencies.moveToTrash(item.dir);
    }
    m_items.clear();
    notify();
    // A folder the trash refused is still on disk, so the rescan can list it again.
    reload();
}

UsageTotals History::totals() const
{
    // Computed from the log rather than the items, so deleted sessions still count.
    return UsageTotals::compute(m_usage, currentClock().wallTime(), Calendar::current());
}

} // namespace quillon::history
