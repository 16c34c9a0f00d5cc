// The key in the keychain: locked at launch and survived, a key of the wrong length, and two
// writers racing to store the first key. All timing in virtual time.
#include "VocabularyFixture.h"

#include "core/VirtualTime.h"
#include "platform/sim/SimKeychain.h"
#include "platform/sim/SimSessionEvents.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quillon;
using quillon::testing::VocabularyFixture;
using Lists = VocabularyLists;

namespace {

// The tests put several short-lived stores one after another over the same sealed file, the same
// simulated keychain and the same in-memory settings. A store made later shares no object state
// with an earlier one, so what it shows has come from the file, the keychain or the settings. The
// keychain keeps a list of its lookups, which the tests use both to count reads and to see which
// of them could prompt. Scheduled work, such as a preload or a retry, is driven by runPending() or
// advance(), so a test has to call one of them before it looks at the result.
const QString kService = QStringLiteral("test.vocabulary");

// Member order matters: each scoped object takes a reference to the simulator declared just above
// it, so the simulator is built first and destroyed last.
struct KeychainFixture : VocabularyFixture
{
    VirtualTime time;
    platform::sim::SimKeychain keychain;
    platform::ScopedKeychain scopedKeychain{keychain};
    platform::sim::SimSessionEvents sessionEvents;
    platform::ScopedSessionEvents scopedEvents{sessionEvents};

    // Each call builds a new store with nothing loaded, over the same v.enc that newStore() uses
    // but with the key taken from the keychain instead of v.key.
    std::shared_ptr<VocabularyStore> keychainStore() const
    {
        return std::make_shared<VocabularyStore>(path("v.enc"),
                                                 VocabularyKeySource::keychain(kService), settings);
    }
    QByteArray file() const
    {
        QFile f(path("v.enc"));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    std::optional<QByteArray> key() const { return keychain.item(kService, "key"); }
    // The list has one entry per lookup, in order, so its size serves as a read counter and an
    // index into it names a particular read.
    std::size_t reads() const { return keychain.findPrompts().size(); }
};

TEST(LockedKeychain, ChangesAreHeldAndMergedWhenTheKeyComesBack)
{
    KeychainFixture f;
    // This store lives only for the statement. It leaves a sealed file and a key behind and
    // accounts for entry 0 of the prompt list, which is why the checks at the end start at entry
    // 1.
    f.keychainStore()->setTerms({"Existing"});
    const QByteArray sealedBefore = f.file();
    ASSERT_TRUE(sealedBefore.startsWith("QNV1"));

    f.keychain.setLocked(true);
    auto store = f.keychainStore();
    store->preload();
    f.time.runPending();
    EXPECT_TRUE(store->isUnreadable());
    EXPECT_TRUE(store->lists().isEmpty());

    // A change is visible at once, and held in the plain keys until it can be sealed.
    store->mutate([](Lists& lists) { lists.terms.append("Added"); });
    // "Existing" is absent because the sealed lists could not be read. The store shows just what
    // was changed since, and the two are joined once the key is back.
    EXPECT_EQ(store->lists().terms, QStringList{"Added"});
    EXPECT_EQ(f.settings->stringArray("vocabulary"), QStringList{"Added"});
    f.time.runPending();
    EXPECT_EQ(f.file(), sealedBefore) << "the file is never touched while refused";
    EXPECT_TRUE(store->isUnreadable());

    // Retried every 60 s.
    const std::size_t before = f.reads();
    // The step is split to pin the boundary: 59 s gives no read, and one more second reaches 60
    // and gives exactly one.
    f.time.advance(59);
    EXPECT_EQ(f.reads(), before);
    f.time.advance(1);
    EXPECT_EQ(f.reads(), before + 1);
    EXPECT_TRUE(store->isUnreadable());

    // The unlock retries at once; the lists merge and the file is rewritten.
    f.keychain.setLocked(false);
    // The clock is not advanced here, so the next timed retry is not yet due and the read has to
    // come from the event.
    f.sessionEvents.announce(platform::SessionEvents::Event::ScreenUnlocked);
    f.time.runPending();
    EXPECT_FALSE(store->isUnreadable());
    // Terms from the sealed file come first and the held ones are appended after them.
    EXPECT_EQ(store->lists().terms, (QStringList{"Existing", "Added"}));
    EXPECT_NE(f.file(), sealedBefore);
    EXPECT_EQ(f.keychainStore()->lists().terms, (QStringList{"Existing", "Added"}));
    EXPECT_FALSE(f.settings->contains("vocabulary"));

    // The timer has stopped.
    const std::size_t settled = f.reads();
    // 600 s would hold ten retries at 60 s each, so an unchanged count shows that none is still
    // scheduled.
    f.time.advance(600);
    EXPECT_EQ(f.reads(), settled);

    // Only the launch load and the key's creation may prompt; automatic retries never do.
    const std::vector<bool> prompts = f.keychain.findPrompts();
    ASSERT_GE(prompts.size(), 4u);
    EXPECT_TRUE(prompts[1]) << "the launch load of the preloaded store";
    // Entry 0 is the key's creation and entry 1 the launch load. The last entry is left out
    // because it belongs to the fresh store that checked the rewritten file, whose own load may
    // prompt.
    for (std::size_t i = 2; i < prompts.size() - 1; ++i)
        EXPECT_FALSE(prompts[i]) << "read " << i;
}

TEST(LockedKeychain, WakeAndSessionEventsRetryOnlyWhileUnreadable)
{
    KeychainFixture f;
    f.keychainStore()->setTerms({"Existing"});
    // Just one lookup is refused, so the launch load fails while the read caused by the wake event
    // gets the key.
    f.keychain.refuseNext(1);
    auto store = f.keychainStore();
    store->preload();
    f.time.runPending();
    ASSERT_TRUE(store->isUnreadable());
    f.sessionEvents.announce(platform::SessionEvents::Event::DidWake);
    f.time.runPending();
    EXPECT_FALSE(store->isUnreadable());
    const std::size_t reads = f.reads();
    f.sessionEvents.announce(platform::SessionEvents::Event::SessionBecameActive);
    f.time.runPending();
    EXPECT_EQ(f.reads(), reads) << "a loaded store does not read again";
}

TEST(LockedKeychain, AnUnavailableSourceHoldsChangesForTheNextStore)
{
    KeychainFixture f;
    f.newStore()->setTerms({"Base"});
    // Same file and same settings as the store above, with only the key source changed, so the
    // empty lists come from the missing key and not from a missing file.
    auto locked = std::make_shared<VocabularyStore>(
        f.path("v.enc"), VocabularyKeySource::unavailableForTesting(), f.settings);
    EXPECT_TRUE(locked->lists().isEmpty());
    EXPECT_TRUE(locked->isUnreadable());
    locked->setTerms({"Later"});
    EXPECT_EQ(f.settings->stringArray("vocabulary"), QStringList{"Later"});
    // The next store with a working key merges the held term behind the sealed one, and the plain
    // copy is then removed.
    EXPECT_EQ(f.newStore()->lists().terms, (QStringList{"Base", "Later"}));
    EXPECT_FALSE(f.settings->contains("vocabulary"));
}

TEST(LockedKeychain, AKeyOfTheWrongLengthIsReplaced)
{
    KeychainFixture f;
    f.keychainStore()->setTerms({"Old"});
    f.keychain.setItem(kService, "key", QByteArray(16, 'x'));
    auto store = f.keychainStore();
    EXPECT_TRUE(store->lists().isEmpty());
    // A 16-byte key is an answer from the keychain, not a refusal. The store therefore starts
    // empty and may write, where a refusal would make it hold its changes.
    EXPECT_FALSE(store->isUnreadable());
    store->setTerms({"New"});
    ASSERT_TRUE(f.key());
    EXPECT_EQ(f.key()->size(), 32);
    EXPECT_EQ(f.keychainStore()->lists().terms, QStringList{"New"});
}

TEST(LockedKeychain, TwoWritersConvergeOnTheFirstStoredKey)
{
    KeychainFixture f;
    const QByteArray theirs(32, 't');
    // Another writer's key gets in ahead of the store's own. The store must then seal with the key
    // that won, or the file could not be opened with the key that the keychain holds.
    f.keychain.raceNextAdd(theirs);
    f.keychainStore()->setTerms({"Mine"});
    EXPECT_EQ(f.key(), theirs);
    EXPECT_EQ(VocabularyStore::open(f.file(), theirs)->terms, QStringList{"Mine"});
}

TEST(LockedKeychain, AKeychainThatRefusesTheNewKeyWritesNothing)
{
    KeychainFixture f;
    auto store = f.keychainStore();
    // Loading before the lock means the store has already found that there is no file, so the
    // later refusal hits the creation of the key and not a load.
    store->lists();
    f.keychain.setLocked(true);
    store->setTerms({"Kept"});
    EXPECT_TRUE(f.file().isEmpty());
    EXPECT_EQ(store->lists().terms, QStringList{"Kept"});
    f.keychain.setLocked(false);
    // The change after the unlock writes the whole lists, so a fresh store also finds the term
    // that could not be saved earlier.
    store->setTerms({"Kept", "More"});
    EXPECT_EQ(f.keychainStore()->lists().terms, (QStringList{"Kept", "More"}));
}

} // namespace
