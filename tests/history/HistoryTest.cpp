#include "history/History.h"

#include "SessionFolderFixture.h"
#include "core/IsoDate.h"
#include "core/VirtualTime.h"
#include "history/UsageLog.h"
#include "platform/Paths.h"
#include "platform/sim/SimWorkspace.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace quillon;
using namespace quillon::history;
using quillon::testing::SessionFolderFixture;

namespace {

// The parse result is dereferenced unchecked, so pass only literals that are known to parse.
WallTime at(const char* iso)
{
    return *parseIsoDate(QString::fromLatin1(iso));
}

// Member order matters here: the sandbox takes its path from m_root and the workspace scope refers
// to m_desktop, so each must be declared after what it uses. Destruction runs in reverse, which
// ends both scopes before the directory and the desktop go away.
class HistoryStore : public ::testing::Test
{
protected:
    QTemporaryDir m_root;
    platform::paths::ScopedSandbox m_sandbox{m_root.path()};
    // Wednesday noon, in a calendar whose weeks start on Monday.
    VirtualTime m_time{at("2026-03-18T12:00:00Z")};
    // The UTC zone makes the dates written in these tests fall on the same calendar day as their
    // timestamps.
    ScopedCalendar m_calendar{"UTC", 2};
    platform::sim::SimWorkspace m_desktop;
    platform::ScopedWorkspace m_workspace{m_desktop};

    int m_scans = 0;
    QStringList m_trashed;
    bool m_trashWorks = true;
    QHash<QString, double> m_videoSeconds;
    // Each computed count gives 2 fillers and 1 fix unless a test changes this; resetting it makes
    // the hook report that no count is available.
    std::optional<CleanupCount> m_cleanup = CleanupCount{2, 1};

    // The hooks capture the fixture and read its fields when called, so a test can change
    // m_trashWorks or m_cleanup after building its History. A History must not outlive the
    // fixture.
    History::Dependencies dependencies()
    {
        History::Dependencies d;
        d.cleanupCount = [this](const QString&, const QString&) { return m_cleanup; };
        d.videoDuration = [this](const QString& path) -> std::optional<double> {
            // An unregistered path has to yield nullopt, since value() alone would return 0.0 and
            // pass for a real length.
            if (!m_videoSeconds.contains(path))
                return std::nullopt;
            return m_videoSeconds.value(path);
        };
        d.moveToTrash = [this](const QString& folder) {
            if (!m_trashWorks)
                return false;
            m_trashed.append(QFileInfo(folder).fileName());
            // The folder is really renamed, to for example trash-aa01 directly under m_root, so a
            // later scan of the data folder no longer finds it.
            return QDir().rename(folder, m_root.filePath("trash-" + QFileInfo(folder).fileName()));
        };
        // Wraps the real scan rather than faking it, so m_scans tells how often the disk was read
        // while the results stay genuine.
        d.scanSessions = [this](const QString& folder) {
            ++m_scans;
            return History::scanSessions(folder);
        };
        return d;
    }

    QString dataFolder() const { return platform::paths::dataFolder(); }
    // The folder stays on disk after the returned fixture object is gone, so callers may ignore
    // the result; keep it only to rewrite files or to ask for the path.
    SessionFolderFixture session(const QString& name, const char* startedAt, const QString& text)
    {
        SessionFolderFixture folder(dataFolder(), name);
        folder.meta(startedAt).session(text);
        return folder;
    }
    QString usagePath() const { return usageLogPath(); }

    static QStringList keys(const std::vector<UsageEntry>& usage)
    {
        QStringList result;
        for (const UsageEntry& entry : usage)
            result.append(entry.key);
        return result;
    }
    static QStringList ids(const std::vector<HistoryItem>& items)
    {
        QStringList result;
        for (const HistoryItem& item : items)
            result.append(item.id);
        return result;
    }

    // Typing time is 1.5 seconds per word, so the default 10 words stand for 15 seconds against a
    // duration of 4. The application, paste state and clean-up counts are left unset for tests to
    // fill in.
    UsageEntry entry(const QString& key, const char* date, std::int64_t words = 10)
    {
        UsageEntry e;
        e.key = key;
        e.date = at(date);
        e.words = words;
        e.typingSeconds = double(words) * 1.5;
        e.duration = 4;
        return e;
    }
};

} // namespace

// Keys end in the start time in epoch seconds, so 09:00 UTC on 17 March gives aa01@1773738000.
// Items run newest first while usage runs oldest first, and the two must not be mixed up when
// indexing.
TEST_F(HistoryStore, TheFirstReloadBackfillsTheSessionsOnDiskOldestFirstAndSavesThem)
{
    session("aa01", "2026-03-17T09:00:00Z", "Older words");
    session("aa02", "2026-03-18T09:00:00Z", "Newer words");
    // This recording is listed as an item but gets no usage entry, whereas aa04 below has no words
    // and still earns one through its single shot.
    session("aa03", "2026-03-16T09:00:00Z", "> Click (00:01)"); // neither speech nor shots
    SessionFolderFixture(dataFolder(), "aa04")
        .meta("2026-03-15T09:00:00Z")
        .session("")
        .shots({"1.jpg"});
    SessionFolderFixture(dataFolder(), ".hidden").meta("2026-03-15T09:00:00Z").session("Hidden");

    History history(dependencies());
    EXPECT_TRUE(history.usage().empty());
    EXPECT_FALSE(history.loaded());
    history.reload();
    // reload() only starts the work; the new state appears once the virtual clock runs what is
    // pending.
    EXPECT_TRUE(history.isLoading());
    m_time.runPending();

    EXPECT_TRUE(history.loaded());
    EXPECT_FALSE(history.isLoading());
    EXPECT_EQ(ids(history.items()), (QStringList{"aa02@1773824400", "aa01@1773738000",
                                                 "aa03@1773651600", "aa04@1773565200"}));
    EXPECT_EQ(keys(history.usage()),
              (QStringList{"aa04@1773565200", "aa01@1773738000", "aa02@1773824400"}));
    EXPECT_EQ(history.usage()[1].fillers, 2);
    EXPECT_EQ(history.usage()[1].fixes, 1);
    // A backfilled entry has no paste state, because the folder alone cannot tell whether the text
    // was pasted.
    EXPECT_FALSE(history.usage()[1].pasted);
    EXPECT_EQ(readUsageLog(usagePath()).entries, history.usage());
}

TEST_F(HistoryStore, AResetEmptiesTheLogAndTheNextReloadRebuildsOnlyTheRecordingsOnDisk)
{
    session("bb01", "2026-03-17T09:00:00Z", "Still here");
    History history(dependencies());
    history.reload();
    m_time.runPending();
    ASSERT_EQ(history.usage().size(), 1u);
    // A record whose folder is gone: the reset removes it for good.
    std::vector<UsageEntry> usage = history.usage();
    usage.push_back(entry("gone@1", "2026-03-10T09:00:00Z"));
    // The log is changed behind the first History, which has already read it. A second instance is
    // needed because the log is read on construction, as the size check before any reload shows.
    writeUsageLog(usagePath(), usage);
    History reread(dependencies());
    ASSERT_EQ(reread.usage().size(), 2u);
    reread.reload();
    m_time.runPending();

    // The reset reaches the disk at once, with no pending work to run, and it leaves the item list
    // alone.
    reread.resetUsage();
    EXPECT_TRUE(reread.usage().empty());
    EXPECT_TRUE(readUsageLog(usagePath()).entries.empty());
    EXPECT_EQ(ids(reread.items()), QStringList{"bb01@1773738000"}) << "the folders stay listed";
    reread.reload();
    m_time.runPending();
    // Only bb01 can be rebuilt, since gone@1 existed nowhere but in the log.
    EXPECT_EQ(keys(reread.usage()), QStringList{"bb01@1773738000"});
}

// The first call starts a scan and the three that follow it share one further scan, giving two
// scans and two notifications for four calls. The extra scan matters because folders may have
// changed after the first began.
TEST_F(HistoryStore, ReloadsAskedForDuringAScanCollapseIntoOneMore)
{
    session("aa01", "2026-03-17T09:00:00Z", "Words");
    History history(dependencies());
    int changes = 0;
    history.addObserver([&] { ++changes; });
    history.reload();
    history.reload();
    history.reload();
    history.reload();
    m_time.runPending();
    EXPECT_EQ(m_scans, 2);
    EXPECT_EQ(changes, 2);
    EXPECT_FALSE(history.isLoading());
    history.reload();
    m_time.runPending();
    // With nothing running, a request starts its own scan again; the collapsing does not carry
    // over.
    EXPECT_EQ(m_scans, 3);
}

// Covers three paste states: true, false and not recorded. The entries are matched to the folders
// by key, so the timestamps in the keys must equal the start times in the folders.
TEST_F(HistoryStore, ItemsTakeTheApplicationPasteStateAndDurationOfTheirFirstEntry)
{
    SessionFolderFixture(dataFolder(), "aa01")
        .meta("2026-03-17T09:00:00Z")
        .session("Words")
        .events({R"({"kind":"click","t":1,"x":0,"y":0,"app":"Terminal"})"});
    session("aa02", "2026-03-18T09:00:00Z", "More words");
    session("aa03", "2026-03-18T10:00:00Z", "Copied words");

    UsageEntry pasted = entry("aa01@1773738000", "2026-03-17T09:00:00Z");
    pasted.pasted = true;
    pasted.app = "Notes";
    pasted.duration = 9;
    UsageEntry later = pasted;
    // Shares its key with the entry before it, so it must lose: the item shows Notes, not Mail.
    // Both entries still stay in the log.
    later.app = "Mail";
    UsageEntry unknown = entry("aa02@1773824400", "2026-03-18T09:00:00Z");
    unknown.duration = 0;
    UsageEntry copied = entry("aa03@1773828000", "2026-03-18T10:00:00Z");
    copied.pasted = false;
    ASSERT_TRUE(writeUsageLog(usagePath(), {pasted, later, unknown, copied}));

    History history(dependencies());
    history.reload();
    m_time.runPending();
    ASSERT_EQ(history.items().size(), 3u);
    const HistoryItem& copiedItem = history.items()[0];
    // Comparing with false checks for a recorded "not pasted"; the plain EXPECT_FALSE on the next
    // item checks that nothing was recorded.
    EXPECT_EQ(copiedItem.pasted, false);
    EXPECT_FALSE(copiedItem.app);
    const HistoryItem& unknownItem = history.items()[1];
    EXPECT_FALSE(unknownItem.pasted);
    EXPECT_EQ(unknownItem.duration, 0);
    const HistoryItem& pastedItem = history.items()[2];
    // The entry wins over the folder's own events, which name Terminal.
    EXPECT_EQ(pastedItem.app, "Notes");
    EXPECT_FALSE(pastedItem.bundleID);
    EXPECT_EQ(pastedItem.pasted, true);
    EXPECT_EQ(pastedItem.duration, 9);
    // Nothing new to add, but the clean-up counts were filled in and saved.
    EXPECT_EQ(history.usage().size(), 4u);
    // Index 2 is the aa02 entry, as the duplicate pair takes the first two places.
    EXPECT_EQ(readUsageLog(usagePath()).entries[2].fillers, 2);
}

// The counter would return 1 and 1, so the stored 5 surviving, together with zero calls, shows
// that existing counts are neither recomputed nor overwritten.
TEST_F(HistoryStore, CleanupCountsAreComputedOnlyForEntriesThatLackThem)
{
    session("aa01", "2026-03-17T09:00:00Z", "Words");
    UsageEntry counted = entry("aa01@1773738000", "2026-03-17T09:00:00Z");
    counted.fillers = 5;
    counted.fixes = 4;
    ASSERT_TRUE(writeUsageLog(usagePath(), {counted}));
    int counts = 0;
    auto d = dependencies();
    d.cleanupCount = [&](const QString&, const QString&) {
        ++counts;
        return std::optional(CleanupCount{1, 1});
    };
    History history(d);
    history.reload();
    m_time.runPending();
    EXPECT_EQ(counts, 0);
    EXPECT_EQ(history.usage()[0].fillers, 5);
}

// The count compares the raw transcript with the text as first produced, so hand edits in
// session.md do not pass for clean-up work. Action lines starting with ">" are dropped before the
// comparison.
TEST_F(HistoryStore, TheOriginalSessionFileIsTheCleanedSideOfTheCount)
{
    const auto folder = session("aa01", "2026-03-17T09:00:00Z", "Edited by hand");
    folder.file("session.orig.md", "> Click\n\nAs first written");
    folder.transcript({{1.0, "um as first written"}});
    const auto item = HistoryItem::load(folder.path());
    QString raw, cleaned;
    const CleanupCounter spy = [&](const QString& r, const QString& c) {
        raw = r;
        cleaned = c;
        return std::optional(CleanupCount{1, 0});
    };
    EXPECT_EQ(History::cleanupCounts(*item, spy), (CleanupCount{1, 0}));
    EXPECT_EQ(raw, "um as first written");
    EXPECT_EQ(cleaned, "As first written");

    folder.file("session.orig.md", "> Only an action");
    // The same loaded item gives a different result because the files are read at the time of the
    // call. An original holding only actions has no words, so the text falls back to session.md.
    History::cleanupCounts(*item, spy);
    EXPECT_EQ(cleaned, "Edited by hand");
}

TEST_F(HistoryStore, RecordingAPastedSessionStoresItsApplication)
{
    m_desktop.launch(
        {.bundleId = "org.gnome.TextEditor", .pid = 42, .localizedName = "Text Editor"});
    // The front application at recording time is the one stored as the paste target, so it has to
    // be set before recordSession().
    m_desktop.setFront(42);
    const auto folder = SessionFolderFixture(dataFolder(), "aa01");
    folder.meta("2026-03-18T11:00:00Z").session("Hello there").file("rec.mp4", "v");
    // The lookup is by exact string, so this path must be spelled just as History builds it: the
    // folder path, a slash and the file name.
    m_videoSeconds.insert(folder.path() + "/rec.mp4", 12.5);

    History history(dependencies());
    history.recordSession(folder.path(), true);
    m_time.runPending();
    ASSERT_EQ(history.usage().size(), 1u);
    const UsageEntry& recorded = history.usage()[0];
    EXPECT_EQ(recorded.key, "aa01@1773831600");
    EXPECT_EQ(recorded.app, "Text Editor");
    EXPECT_EQ(recorded.bundleID, "org.gnome.TextEditor");
    EXPECT_EQ(recorded.pasted, true);
    EXPECT_EQ(recorded.duration, 12.5);
    EXPECT_EQ(recorded.fillers, 2);
    EXPECT_EQ(readUsageLog(usagePath()).entries, history.usage());
    // The add ends with a reload, which merges the entry into the item.
    ASSERT_EQ(history.items().size(), 1u);
    EXPECT_EQ(history.items()[0].app, "Text Editor");
    EXPECT_EQ(history.items()[0].duration, 12.5);
}

// Neither the front application nor the Terminal named in the events may be stored when nothing
// was pasted.
TEST_F(HistoryStore, ASessionThatWasNotPastedStoresNoApplication)
{
    m_desktop.launch(
        {.bundleId = "org.gnome.TextEditor", .pid = 42, .localizedName = "Text Editor"});
    m_desktop.setFront(42);
    const auto folder = SessionFolderFixture(dataFolder(), "aa01");
    folder.meta("2026-03-18T11:00:00Z")
        .session("Hello")
        .events({R"({"kind":"click","t":1,"x":0,"y":0,"app":"Terminal"})"});
    // Without a count the two fields stay unset rather than becoming 0, which would claim that the
    // text was checked and needed no fixes.
    m_cleanup.reset();

    History history(dependencies());
    history.recordSession(folder.path(), false);
    m_time.runPending();
    ASSERT_EQ(history.usage().size(), 1u);
    EXPECT_FALSE(history.usage()[0].app);
    EXPECT_FALSE(history.usage()[0].bundleID);
    EXPECT_EQ(history.usage()[0].pasted, false);
    EXPECT_FALSE(history.usage()[0].fillers);
    EXPECT_FALSE(history.usage()[0].fixes);
    // No video length is registered, so this duration does not come from the video hook.
    EXPECT_EQ(history.usage()[0].duration, 1.5);
}

// Both calls produce the same key, so the second replaces the first and its paste state wins.
// Recording the folder again once its speech is gone withdraws the entry from memory and from
// disk.
TEST_F(HistoryStore, RecordingTwiceKeepsOneEntryAndAnEmptySessionRemovesIt)
{
    const auto folder = session("aa01", "2026-03-18T11:00:00Z", "Hello");
    History history(dependencies());
    history.recordSession(folder.path(), false);
    history.recordSession(folder.path(), true);
    m_time.runPending();
    ASSERT_EQ(history.usage().size(), 1u);
    EXPECT_EQ(history.usage()[0].pasted, true);

    folder.session("> Click (00:01)");
    history.recordSession(folder.path(), true);
    m_time.runPending();
    EXPECT_TRUE(history.usage().empty());
    EXPECT_TRUE(readUsageLog(usagePath()).entries.empty());

    // A folder that does not exist must add nothing and must not fail.
    history.recordSession(m_root.filePath("no-such-folder"), true);
    m_time.runPending();
    EXPECT_TRUE(history.usage().empty());
}

TEST_F(HistoryStore, DeletingAnItemKeepsItsEntry)
{
    const auto folder = session("aa01", "2026-03-18T09:00:00Z", "Hello world");
    History history(dependencies());
    history.reload();
    m_time.runPending();
    ASSERT_EQ(history.items().size(), 1u);
    const int scansBefore = m_scans;

    // The callback declines, yet the deletion succeeds: consent is needed only when the trash
    // refuses the folder.
    EXPECT_TRUE(history.deleteItem(history.items()[0], [] { return false; }));
    EXPECT_TRUE(history.items().empty());
    EXPECT_EQ(m_trashed, QStringList{"aa01"});
    EXPECT_FALSE(QFileInfo::exists(folder.path()));
    EXPECT_EQ(history.usage().size(), 1u);
    EXPECT_EQ(history.totals().words, 2);
    m_time.runPending();
    // The item is taken out of the list directly, so no scan is queued even after pending work has
    // run.
    EXPECT_EQ(m_scans, scansBefore);
}

// The user is asked exactly once, and the answer decides the return value, the folder and the list
// together. Declining must leave all three as if nothing had been requested.
TEST_F(HistoryStore, WhenTheTrashRefusesTheFolderGoesForGoodOnlyWhenTheUserAgrees)
{
    for (const bool agrees : {false, true}) {
        SCOPED_TRACE(agrees ? "agrees" : "declines");
        const auto folder = session("aa01", "2026-03-18T09:00:00Z", "Hello");
        History history(dependencies());
        history.reload();
        m_time.runPending();
        m_trashWorks = false;
        int asked = 0;
        EXPECT_EQ(history.deleteItem(history.items()[0],
                                     [&] {
                                         ++asked;
                                         return agrees;
                                     }),
                  agrees);
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(QFileInfo::exists(folder.path()), !agrees);
        EXPECT_EQ(history.items().size(), agrees ? 0u : 1u);
    }
}

// A refusing trash and an agreeing user together would normally mean permanent removal, so the
// folder's location is what has to stop it. The item is loaded directly because a scan of the data
// folder would not list it.
TEST_F(HistoryStore, DeleteTouchesNothingOutsideTheDataFolder)
{
    SessionFolderFixture outside(m_root.filePath("elsewhere"), "aa01");
    outside.meta("2026-03-18T09:00:00Z").session("Keep me");
    History history(dependencies());
    m_trashWorks = false;
    history.deleteItem(*HistoryItem::load(outside.path()), [] { return true; });
    EXPECT_TRUE(QFileInfo::exists(outside.path() + "/session.md"));
    EXPECT_TRUE(m_trashed.isEmpty());
}

TEST_F(HistoryStore, DeleteAllTrashesAndAFolderThatStayedComesBack)
{
    session("aa01", "2026-03-18T09:00:00Z", "One");
    session("aa02", "2026-03-18T10:00:00Z", "Two");
    History history(dependencies());
    history.reload();
    m_time.runPending();
    ASSERT_EQ(history.items().size(), 2u);

    m_trashWorks = false;
    history.deleteAll();
    // The list empties at once, before any result is known; the reload that follows brings back
    // whatever is still on disk. There is no question to the user here, so a refused folder simply
    // stays.
    EXPECT_TRUE(history.items().empty());
    m_time.runPending();
    EXPECT_EQ(history.items().size(), 2u); // nothing was moved, nothing removed

    m_trashWorks = true;
    history.deleteAll();
    m_time.runPending();
    EXPECT_TRUE(history.items().empty());
    // Folders go to the trash in list order, newest first. The failed first attempt recorded no
    // names.
    EXPECT_EQ(m_trashed, (QStringList{"aa02", "aa01"}));
    EXPECT_EQ(history.usage().size(), 2u);
}

// One bad entry must cost neither the good ones nor the evidence: the readable entry survives the
// next save, and a file with the unreadable content's name ends up beside the log.
TEST_F(HistoryStore, AMalformedLogKeepsItsReadableEntriesThroughTheNextSave)
{
    const UsageEntry kept = entry("gone@1700000000", "2023-11-14T22:13:20Z");
    QFile file(usagePath());
    // Opening a file for writing does not create its directories, and no History has run yet to
    // make them.
    QDir().mkpath(QFileInfo(usagePath()).absolutePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("[" + writeJson(kept.toJson()) + R"(,{"key":"broken"}])");
    file.close();
    session("aa01", "2026-03-18T09:00:00Z", "New");

    History history(dependencies());
    EXPECT_EQ(keys(history.usage()), QStringList{"gone@1700000000"});
    history.reload();
    m_time.runPending();
    EXPECT_EQ(keys(readUsageLog(usagePath()).entries),
              (QStringList{"gone@1700000000", "aa01@1773824400"}));
    EXPECT_TRUE(
        QFileInfo::exists(QFileInfo(usagePath()).absolutePath() + "/usage.unreadable-1.json"));
}

// Totals come straight from the log read on construction, with no reload and no session folders.
TEST_F(HistoryStore, TotalsCountTheWholeLog)
{
    std::vector<UsageEntry> usage;
    UsageEntry slow = entry("a@1", "2026-03-18T08:00:00Z", 10); // today
    slow.duration = 100;                                        // slower than typing: saves 0
    // Worth 40 × 1.5 = 60 seconds of typing less 4 of recording, so 56 seconds saved.
    UsageEntry fast = entry("b@1", "2026-03-17T08:00:00Z", 40); // 60 s of typing in 4 s
    fast.pasted = true;
    fast.app = "Notes";
    fast.bundleID = "org.gnome.Notes";
    fast.shots = 2;
    fast.points = 3;
    UsageEntry sameApp = entry("c@1", "2026-03-12T23:59:59Z", 5); // six days ago
    sameApp.pasted = true;
    sameApp.app = "Notes";
    // Falls just outside the seven-day window, so its 7 words count in the overall total but in no
    // day.
    UsageEntry noApp = entry("d@1", "2026-03-11T12:00:00Z", 7); // seven days ago
    noApp.pasted = true;
    UsageEntry copied = entry("e@1", "2026-03-18T09:00:00Z", 1);
    copied.pasted = false;
    copied.app = "Mail";
    usage = {slow, fast, sameApp, noApp, copied};
    ASSERT_TRUE(writeUsageLog(usagePath(), usage));

    const History history(dependencies());
    const UsageTotals totals = history.totals();
    EXPECT_EQ(totals.words, 63);
    EXPECT_EQ(totals.recordings, 5);
    EXPECT_EQ(totals.shots, 2);
    EXPECT_EQ(totals.points, 3);
    // The last entry saves nothing either, as 1.5 seconds of typing is less than its duration of
    // 4. The sum is 66 seconds, or 1.1 minutes.
    const double saved = (60.0 - 4) + (7.5 - 4) + (10.5 - 4) + 0;
    EXPECT_DOUBLE_EQ(totals.savedMinutes, saved / 60.0);
    ASSERT_EQ(totals.days.size(), 7u);
    EXPECT_EQ(totals.days.front().date, at("2026-03-12T00:00:00Z"));
    EXPECT_EQ(totals.days.back().date, at("2026-03-18T00:00:00Z"));
    std::vector<std::int64_t> words;
    for (const DayWords& day : totals.days)
        words.push_back(day.words);
    // Days without recordings are present as zeros, and today's 11 is 10 + 1 from two entries.
    EXPECT_EQ(words, (std::vector<std::int64_t>{5, 0, 0, 0, 0, 40, 11}));
    // The week is the seven days shown, 5 + 40 + 11, not the calendar week from Monday, which
    // would give 51.
    EXPECT_EQ(totals.weekWords, 56);
    // Two entries merge under Notes although only one carries a bundle ID. Mail is missing because
    // that text was not pasted.
    EXPECT_EQ(totals.apps, (std::vector<AppUsage>{{"Notes", "org.gnome.Notes", 2}}));
    // Three entries are marked as pasted, but the one without an application is not counted.
    EXPECT_EQ(totals.pastedCount, 2);
}
