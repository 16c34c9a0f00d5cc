// The store's rules: migration, merging, limits, reopening, notifications, background mode.
#include "VocabularyFixture.h"

#include "core/VirtualTime.h"
#include "platform/Keychain.h"

#include <QFile>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <thread>

using namespace quillon;
using quillon::testing::VocabularyFixture;
using Lists = VocabularyLists;

namespace {

// The settings keys a store takes over into its file and then removes. "vocabularyAutoLearn" is
// not one of them: it is a preference, not vocabulary, and stays in the settings.
const QStringList kPlainKeys{"vocabulary", "vocabularyAuto", "vocabularyRejected",
                             "vocabularySeenOnce"};

bool hasAnyPlainKey(const platform::Defaults& settings)
{
    return std::any_of(kPlainKeys.cbegin(), kPlainKeys.cend(),
                       [&](const QString& key) { return settings.contains(key); });
}

// Counts "QuillonVocabularyChanged" for one store.
struct ChangeCounter
{
    // The observer hears of changes in any store, so it compares addresses and counts only the
    // watched one. It holds a pointer to this counter, so the counter must stay where it was
    // built.
    explicit ChangeCounter(const VocabularyStore* watched)
        : token(VocabularyStore::observeChanges([this, watched](VocabularyStore& store) {
            if (&store == watched)
                ++count;
        }))
    {
    }
    // Has to happen before the counter goes away, or a later change would be counted through a
    // dangling pointer.
    ~ChangeCounter() { VocabularyStore::stopObservingChanges(token); }
    // Declared before `token` so that it is already zero when the initialiser of `token` registers
    // the observer.
    int count = 0;
    int token;
};

TEST(VocabularyStore, MigratesThePlainKeysAndRemovesThemOnlyAfterReadingBack)
{
    VocabularyFixture fixture;
    fixture.settings->setStringArray("vocabulary", {"Zorblax", "Kubernetes"});
    fixture.settings->setStringArray("vocabularyAuto", {"Zorblax"});
    // A value of the wrong type adds no words and does not stop the migration. Its key is removed
    // along with the others.
    fixture.settings->setString("vocabularyRejected", "not a list");
    fixture.settings->setBool("vocabularyAutoLearn", false);

    const Lists expected{{"Zorblax", "Kubernetes"}, {"Zorblax"}};
    EXPECT_EQ(fixture.newStore()->lists(), expected);
    EXPECT_FALSE(hasAnyPlainKey(*fixture.settings));
    EXPECT_TRUE(fixture.settings->contains("vocabularyAutoLearn"));
    // The plain keys are gone by now, so this store can have the words only from the file.
    EXPECT_EQ(fixture.newStore()->lists(), expected);

    // Keys that appear again are merged by the next store, without case duplicates.
    fixture.settings->setStringArray("vocabulary", {"kubernetes", "New"});
    EXPECT_EQ(fixture.newStore()->lists().terms, (QStringList{"Zorblax", "Kubernetes", "New"}));
    EXPECT_FALSE(hasAnyPlainKey(*fixture.settings));
}

TEST(VocabularyStore, PlainKeysStayWhenTheFileCannotBeWritten)
{
    VocabularyFixture fixture;
    fixture.settings->setStringArray("vocabulary", {"Kept"});
    // The store's folder is a file: nothing can be written under it.
    QFile blocker(fixture.path("blocked"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    auto store = std::make_shared<VocabularyStore>(fixture.path("blocked/v.enc"),
                                                   VocabularyKeySource::file(fixture.path("v.key")),
                                                   fixture.settings);
    // The words are still usable in memory although the save failed.
    EXPECT_EQ(store->lists().terms, QStringList{"Kept"});
    // The setting holds the only lasting copy at this point; removing it would lose the word at
    // the next start.
    EXPECT_EQ(fixture.settings->stringArray("vocabulary"), QStringList{"Kept"});
}

TEST(VocabularyStore, MergeKeepsTheBaseFirstWithinItsLimits)
{
    QStringList many;
    for (int i = 0; i < 299; ++i)
        many.append("T" + QString::number(i));
    // 299 terms leave exactly one free place under the limit of 300.
    const Lists base{many, {}, {"r1"}, {"s1"}, {"T0"}};
    // "t0" matches T0 and takes no place, A gets the last one and B is left out. B and "gone" then
    // drop out of the learned and tentative lists too, since the merged terms do not hold them.
    const Lists incoming{{"t0", "A", "B"}, {"A", "B"}, {"r1", "r2"}, {"s2"}, {"A", "B", "gone"}};
    const Lists merged = VocabularyStore::merge(base, incoming);
    EXPECT_EQ(merged.terms, many + QStringList{"A"});
    EXPECT_EQ(merged.automatic, QStringList{"A"});
    EXPECT_EQ(merged.rejected, (QStringList{"r1", "r2"}));
    EXPECT_EQ(merged.seenOnce, (QStringList{"s1", "s2"}));
    EXPECT_EQ(merged.tentative, (QStringList{"T0", "A"}));
    // With an empty base the incoming lists come back untouched; even "gone", which is tentative
    // without being a term, is kept.
    EXPECT_EQ(VocabularyStore::merge({}, incoming), incoming);
    // The union is a, b, c, d. With a limit of 3 it loses its oldest entry, a, from the front.
    EXPECT_EQ(VocabularyStore::unionKeepingLast({"a", "b"}, {"b", "c", "d"}, 3),
              (QStringList{"b", "c", "d"}));
}

TEST(VocabularyStore, SettersKeepTheirLimitsAndAnUnchangedValueDoesNothing)
{
    // Holds back queued work until runPending(), so the test decides when a change notice is
    // delivered.
    VirtualTime time;
    VocabularyFixture fixture;
    auto store = fixture.newStore();
    ChangeCounter changes(store.get());
    QStringList many;
    for (int i = 0; i < 600; ++i)
        many.append(QString::number(i));
    // The limit is 500 and the newest entries win: of 0 to 599 the first hundred go.
    EXPECT_TRUE(store->setRejected(many));
    EXPECT_EQ(store->lists().rejected, many.mid(100));
    // Here the limit is 200, so of 0 to 249 the entries 50 to 249 remain.
    EXPECT_TRUE(store->setSeenOnce(many.mid(0, 250)));
    EXPECT_EQ(store->lists().seenOnce, many.mid(50, 200));
    // Stored sorted by code point. U+FFFD comes before U+1F600, although comparing UTF-16 units
    // would put the emoji first, since its leading surrogate is smaller than 0xFFFD.
    EXPECT_TRUE(store->setTentative({"b", "a", "\U0001F600", "\uFFFD"}));
    EXPECT_EQ(store->lists().tentative, (QStringList{"a", "b", "\uFFFD", "\U0001F600"}));
    time.runPending();
    EXPECT_EQ(changes.count, 1) << "changes before the main thread runs post once";

    const QByteArray file = [&] {
        QFile f(fixture.path("v.enc"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    // False here means that nothing changed, not that a save failed. No notice follows either, so
    // the count stays at 1.
    EXPECT_FALSE(store->setRejected(store->lists().rejected));
    time.runPending();
    EXPECT_EQ(changes.count, 1);
    QFile again(fixture.path("v.enc"));
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), file) << "nothing saved";
}

TEST(VocabularyStore, AReopenedStoreForgetsUnsettledLearnedTermsAndWritesThatBack)
{
    VocabularyFixture fixture;
    auto store = fixture.newStore();
    // Wisp is learned and tentative, so reopening drops it. Hand is tentative but manual and
    // stays; Kept is learned and no longer tentative and stays as well. The tentative list itself
    // ends up empty.
    store->replaceForTesting(
        {{"Hand", "Wisp", "Kept"}, {"Wisp", "Kept"}, {"r"}, {"s"}, {"Wisp", "Hand"}});
    const Lists expected{{"Hand", "Kept"}, {"Kept"}, {"r"}, {"s"}, {}};
    store->reopenForTesting();
    EXPECT_EQ(store->lists(), expected);
    fixture.settings->setBool("unrelated", true);
    EXPECT_EQ(fixture.newStore()->lists(), expected);
}

TEST(VocabularyStore, InBackgroundModeTheMainThreadNeverWaitsForTheFile)
{
    VirtualTime time;
    VocabularyFixture fixture;
    // This store is not in background mode, so the word is in the file as soon as the call
    // returns.
    fixture.newStore()->setTerms({"Seed"});
    auto store = fixture.newStore();
    ChangeCounter changes(store.get());
    // Switches the store to background mode: from here on its loads and saves wait in the queue
    // that runPending() works off.
    store->preload();
    EXPECT_TRUE(store->lists().isEmpty()) << "nothing loaded before the queue ran";
    time.runPending();
    EXPECT_EQ(store->lists().terms, QStringList{"Seed"});
    // The load itself counts as a change. Whoever read the empty lists before it learns from this
    // notice to read again.
    EXPECT_EQ(changes.count, 1);

    // The change shows in memory at once and only the save is queued. A second store, which reads
    // the file for itself, therefore still sees Seed alone until the queue runs.
    store->mutate([](Lists& lists) { lists.terms.append("Fast"); });
    EXPECT_EQ(store->lists().terms, (QStringList{"Seed", "Fast"}));
    EXPECT_EQ(fixture.newStore()->lists().terms, QStringList{"Seed"}) << "the save is still queued";
    time.runPending();
    EXPECT_EQ(fixture.newStore()->lists().terms, (QStringList{"Seed", "Fast"}));
}

// A keychain whose reads wait until the test lets them go.
class BlockingKeychain : public platform::Keychain
{
public:
    // The flag stays set, so reads that come after this call pass straight through.
    void release()
    {
        std::lock_guard lock(m_lock);
        m_released = true;
        m_wake.notify_all();
    }
    // Whether a read has come and is held, within a deadline.
    bool waitForARead()
    {
        // The predicate covers a read that arrived before this call, whose wake-up would otherwise
        // be missed. After 20 seconds without a read the answer is false.
        std::unique_lock lock(m_lock);
        return m_wake.wait_for(lock, std::chrono::seconds(20), [this] { return m_reading; });
    }
    // Reports its arrival first and then blocks with no deadline of its own, so a test has to call
    // release() before it can expect the load to finish.
    Result find(const QString&, const QString&, bool) override
    {
        std::unique_lock lock(m_lock);
        m_reading = true;
        m_wake.notify_all();
        m_wake.wait(lock, [this] { return m_released; });
        return {Outcome::NoItem, -25300, {}};
    }
    // Keeps nothing: a key handed over here is not found by a later read.
    Result add(const QString&, const QString&, const QByteArray&, WithoutStore) override
    {
        return {};
    }
    Result update(const QString&, const QString&, const QByteArray&, WithoutStore) override
    {
        return {};
    }
    void remove(const QString&, const QString&) override {}

private:
    std::mutex m_lock; // guards m_released and m_reading
    std::condition_variable m_wake;
    bool m_released = false;
    bool m_reading = false;
};

TEST(VocabularyStore, FlushGivesUpAtItsTimeout)
{
    // Declared first and so destroyed last: the store and the scope that installs this keychain
    // are both gone before it is.
    BlockingKeychain keychain;
    platform::ScopedKeychain scoped(keychain);
    VocabularyFixture fixture;
    {
        QFile file(fixture.path("v.enc"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // Starts with the mark of a sealed file but holds nothing that could be opened, so the
        // load goes on to ask the keychain for a key.
        file.write("QNV1 something");
    }
    auto store = std::make_shared<VocabularyStore>(
        fixture.path("v.enc"), VocabularyKeySource::keychain("test.flush"), fixture.settings);
    store->loadInBackground(true);
    // Until the queue's load holds the keychain, a read here would load by itself and wait.
    ASSERT_TRUE(keychain.waitForARead());
    store->flush(0.05); // returns although the queue is stuck in the keychain
    EXPECT_TRUE(store->lists().isEmpty()) << "a load is running: no wait, no lists";
    keychain.release();
    // The read has been let go, so this flush can see the load through; its timeout is only an
    // upper bound.
    store->flush(5);
    // The keychain answered that it has no such item. A file without its key gives empty lists,
    // not an error for the caller.
    EXPECT_TRUE(store->lists().isEmpty());
    EXPECT_EQ(fixture.newStore()->lists().terms, QStringList());
}

} // namespace
