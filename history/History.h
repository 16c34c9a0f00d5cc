#pragma once
// The one store of past dictations: `items`, one history item per session folder now in the
// data folder (newest first), and `usage`, one usage entry per dictation ever recorded, kept in
// "usage.json". Items follow the folders on disk; the usage log outlives them and feeds every
// statistic.
//
// All members are used on the main thread. A reload scans the data folder on the pool and hands
// the result back to the main thread; reloads asked for while one runs collapse into one more.

#include "core/ScopedOverride.h"
#include "history/CleanupCount.h"
#include "history/HistoryItem.h"
#include "history/UsageEntry.h"
#include "history/UsageTotals.h"

#include <functional>
#include <memory>
#include <vector>

namespace quillon::history {

class History
{
public:
    // What the store asks of the rest of the program; tests put stand-ins in place.
    struct Dependencies
    {
        CleanupCounter cleanupCount = transcriptCleanupCount;
        // The length of a session's screen recording in seconds; none when it cannot be read.
        std::function<std::optional<double>(const QString& videoPath)> videoDuration;
        // Moves a folder to the desktop's trash; false when it could not.
        std::function<bool(const QString& folder)> moveToTrash;
        std::function<std::vector<HistoryItem>(const QString& dataFolder)> scanSessions;
    };

    // The store in place: the application's services build theirs once the launch has moved
    // a legacy support folder into place (ScopedOverride<History>); code running without them
    // gets one of its own, made on first use.
    static History& shared();

    // Reads the usage log; scans nothing until the first reload. The folders come from the
    // process paths when the store is made.
    History();
    explicit History(Dependencies dependencies);
    History(const History&) = delete;
    History& operator=(const History&) = delete;

    const std::vector<HistoryItem>& items() const { return m_items; }
    const std::vector<UsageEntry>& usage() const { return m_usage; }
    // True once the first reload has been applied.
    bool loaded() const { return m_loaded; }
    bool isLoading() const { return m_loading; }

    // Observers hear of every change of items, usage or loaded, on the main thread.
    int addObserver(std::function<void()> observer);
    void removeObserver(int token);

    // Starts a rescan of the data folder and returns at once.
    void reload();
    // Records a finished session in the background: its usage entry replaces any older one
    // with its key, the log is saved and the history reloaded.
    void recordSession(const QString& sessionFolder, bool pasted);
    void saveUsage();
    // Empties the usage log and saves it; folders and items stay. The next reload rebuilds the
    // records of the recordings still on disk.
    void resetUsage();
    // Moves the item's folder to the trash and drops it from `items`; the usage log keeps its
    // entry. When the trash refuses, the folder is removed for good only if `removeForGood`
    // says so (the user is asked); otherwise it stays listed. True when the item is gone.
    bool deleteItem(const HistoryItem& item, const std::function<bool()>& removeForGood);
    // Moves every listed folder to the trash, then reloads; the usage log is untouched.
    void deleteAll();
    UsageTotals totals() const;

    // The session folders of the data folder as history items, newest first.
    static std::vector<HistoryItem> scanSessions(const QString& dataFolder);
    // The clean-up counts of an item: its raw text against the speech of the session file as
    // first written ("session.orig.md"), else against its speech.
    static std::optional<CleanupCount> cleanupCounts(const HistoryItem& item,
                                                     const CleanupCounter& counter);
    static UsageEntry makeEntry(HistoryItem item, bool pasted, const std::optional<QString>& app,
                                const std::optional<QString>& bundleID,
                                const Dependencies& dependencies);

private:
    void applyReload(std::vector<HistoryItem> scanned, const CleanupCounts& counts);
    std::vector<HistoryItem> mergeUsage(std::vector<HistoryItem> items) const;
    void backfillUsage(const std::vector<HistoryItem>& scanned, const CleanupCounts& counts);
    void add(UsageEntry entry, bool emptySession);
    bool isInDataFolder(const QString& folder) const;
    void notify();

    Dependencies m_dependencies;
    QString m_dataFolder;
    QString m_usagePath;
    std::vector<HistoryItem> m_items;
    std::vector<UsageEntry> m_usage;
    bool m_loaded = false;
    bool m_loading = false;
    bool m_again = false;
    // The log on disk could not be read or set aside; it is never overwritten.
    bool m_keepLogFile = false;
    std::vector<std::pair<int, std::function<void()>>> m_observers;
    int m_nextObserver = 1;
    // Work handed back to the main thread checks this is still alive.
    std::shared_ptr<int> m_alive = std::make_shared<int>(0);
};

} // namespace quillon::history
