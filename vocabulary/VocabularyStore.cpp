/*
 * Keeps the vocabulary in memory and mirrors it to an encrypted file. A load reads the file and
 * its key, folds in lists held under plain settings keys and changes made meanwhile, and fills the
 * cache. Until then changes gather in a pending copy that is also written to the plain keys. Once
 * there is a cache, a change leads to a save, on the caller's thread or, after preload, on the I/O
 * queue. One mutex guards cache, key, pending copy and flags; observers are called on the main
 * executor, outside that mutex.
 */
#include "vocabulary/VocabularyStore.h"

#include "core/Files.h"
#include "core/SharedResult.h"
#include "core/Text.h"
#include "core/VirtualTime.h"
#include "platform/Identity.h"
#include "platform/Paths.h"
#include "platform/SessionEvents.h"
#include "vocabulary/VocabularyCipher.h"
#include "vocabulary/VocabularyLog.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>

#include <fcntl.h>
#include <stdio.h>

namespace quillon {

namespace {

const QByteArray kSignature = QByteArrayLiteral("QNV1");

const QString kPlainTerms = QStringLiteral("vocabulary");
const QString kPlainAuto = QStringLiteral("vocabularyAuto");
const QString kPlainRejected = QStringLiteral("vocabularyRejected");
const QString kPlainSeenOnce = QStringLiteral("vocabularySeenOnce");

struct PlainKey
{
    const QString& key;
    QStringList VocabularyLists::*list;
};

// The tentative list has no plain key, so it is not carried through the plain settings.
const PlainKey kPlainKeys[] = {
    {kPlainTerms, &VocabularyLists::terms},
    {kPlainAuto, &VocabularyLists::automatic},
    {kPlainRejected, &VocabularyLists::rejected},
    {kPlainSeenOnce, &VocabularyLists::seenOnce},
};

std::mutex g_observerLock;
std::vector<std::pair<int, VocabularyStore::ChangeObserver>> g_observers;
int g_nextObserver = 1;

// Drops from the front, where the oldest entries are: with a limit of 3, five entries lose their
// first two.
QStringList lastEntries(const QStringList& list, qsizetype limit)
{
    return list.size() > limit ? list.mid(list.size() - limit) : list;
}

bool existsOrDangles(const QString& path)
{
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

// Moves without ever replacing what is at the target.
bool moveWithoutReplacing(const QString& from, const QString& to)
{
    // The kernel checks and renames in one step, so a target that appears after the caller's own
    // check is not overwritten.
    const QByteArray source = QFile::encodeName(from);
    const QByteArray target = QFile::encodeName(to);
    return ::renameat2(AT_FDCWD, source.constData(), AT_FDCWD, target.constData(),
                       RENAME_NOREPLACE) == 0;
}

} // namespace

// Posts through a weak reference: a waiting task does not keep the store alive, and does nothing
// once the store is gone.
template<typename Work> void VocabularyStore::onMain(Work work)
{
    mainExecutor().post([weak = weak_from_this(), work = std::move(work)] {
        if (auto store = weak.lock())
            work(*store);
    });
}

VocabularyStore::VocabularyStore(QString file, KeySource keySource,
                                 std::shared_ptr<platform::Defaults> defaults)
    : m_file(std::move(file))
    , m_keySource(std::move(keySource))
    , m_defaults(std::move(defaults))
{
}

VocabularyStore::~VocabularyStore()
{
    // Saves still queued are written before the queue stops.
    flush(2.0);
    if (m_sessionObserver)
        platform::sessionEvents().removeObserver(*m_sessionObserver);
}

std::shared_ptr<VocabularyStore> VocabularyStore::shared()
{
    const QString identifier = platform::applicationIdentifier();
    return std::make_shared<VocabularyStore>(
        platform::paths::applicationSupport() + QStringLiteral("/vocabulary.") + identifier +
            QStringLiteral(".enc"),
        KeySource::keychain(identifier + QStringLiteral(".vocabulary")), platform::settings());
}

// ---- reading and loading ----

void VocabularyStore::preload()
{
    {
        // Set before the load is queued: from here on saves go to the queue and the main thread no
        // longer loads in place.
        std::lock_guard lock(m_lock);
        m_background = true;
    }
    loadInBackground(true);
    onMain([](VocabularyStore& store) { store.retryWhenUnlocked(); });
}

VocabularyStore::Lists VocabularyStore::lists()
{
    {
        std::lock_guard lock(m_lock);
        if (m_cache)
            return *m_cache;
    }
    // In background mode the main thread only queues the load, so this call may return the pending
    // lists or empty ones; notifyChanged reports when the load is done.
    loadNowOrQueued(true);
    std::lock_guard lock(m_lock);
    if (m_cache)
        return *m_cache;
    return m_pending.value_or(Lists{});
}

void VocabularyStore::loadInBackground(bool allowUI)
{
    m_io.post([this, allowUI] { load(allowUI); });
}

// Reads file, key and settings without the mutex and takes it only to claim the load and to
// publish the result. A second caller returns at once while m_loading is set, possibly before
// there is a cache.
void VocabularyStore::load(bool allowUI)
{
    {
        std::lock_guard lock(m_lock);
        if (m_cache || m_loading)
            return;
        m_loading = true;
    }
    LoadResult result;
    if (existsOrDangles(m_file)) {
        const KeyState state = readKey(allowUI);
        switch (state.kind) {
        case KeyState::Kind::Missing:
        case KeyState::Kind::BadLength:
            // A file that cannot be set aside is never written over: the store stays unreadable.
            result.keyUsable = setAside(QStringLiteral("no key"));
            break;
        case KeyState::Kind::Unavailable:
            result.keyUsable = false;
            break;
        case KeyState::Kind::Found: {
            result.key = state.key;
            // A file that cannot be read, or does not open under this key, is moved aside, after
            // which the key serves for a new file.
            const Result<QByteArray> stored = readRegularFile(m_file, kFileLimitBytes);
            const auto opened = stored ? open(*stored, state.key) : std::nullopt;
            if (!opened) {
                result.keyUsable = setAside(QStringLiteral("can't decrypt"));
            } else {
                // Learned terms still unsettled at the last save are taken out on load. The
                // difference is recorded so that the cleaned lists are written back.
                result.loaded = dropTentative(*opened);
                result.changed = result.loaded != *opened;
            }
            break;
        }
        }
    }
    if (hasPlainKeys())
        result.plain = readPlainLists();
    bool needsSave = false;
    {
        std::lock_guard lock(m_lock);
        needsSave = finishLoad(result);
    }
    if (result.keyUsable) {
        onMain([](VocabularyStore& store) { store.stopRetryTimer(); });
        if (needsSave)
            scheduleSave();
    } else {
        onMain([](VocabularyStore& store) { store.startRetryTimer(); });
    }
    notifyChanged();
}

bool VocabularyStore::isUnreadable() const
{
    std::lock_guard lock(m_lock);
    return m_keyUnavailable && !m_cache;
}

// The caller holds m_lock. Returns whether the cache needs a save.
bool VocabularyStore::finishLoad(const LoadResult& result)
{
    m_loading = false;
    if (!result.keyUsable) {
        m_keyUnavailable = true;
        // Without a usable key there is no cache: the plain lists join the pending copy, which
        // lists() hands out meanwhile.
        if (result.plain)
            m_pending = merge(m_pending.value_or(Lists{}), *result.plain);
        return false;
    }
    m_keyUnavailable = false;
    if (result.key)
        m_key = result.key;
    Lists adopted = result.loaded;
    // The file's lists are the base and come first in order, then changes made while waiting, then
    // the plain lists. Merge drops duplicates, so a pending change that also sits in the plain
    // keys is not added twice.
    if (m_pending)
        adopted = merge(adopted, *m_pending);
    if (result.plain) {
        adopted = merge(adopted, *result.plain);
        // Remembered until a save has been read back; only then does persist delete the plain
        // keys.
        m_plainFolded = true;
    }
    m_pending.reset();
    m_cache = adopted;
    return adopted != result.loaded || result.plain || result.changed;
}

bool VocabularyStore::onMainThreadInBackground() const
{
    std::lock_guard lock(m_lock);
    return m_background && &Executor::current() == &mainExecutor();
}

void VocabularyStore::loadNowOrQueued(bool allowUIWhenSynchronous)
{
    // The main thread of the application never waits, and never shows a prompt unasked.
    if (onMainThreadInBackground())
        loadInBackground(false);
    else
        load(allowUIWhenSynchronous);
}

// ---- changing ----

bool VocabularyStore::setTerms(const QStringList& terms)
{
    return mutate([&](Lists& lists) { lists.terms = terms; });
}

bool VocabularyStore::setAuto(const QStringList& automatic)
{
    return mutate([&](Lists& lists) { lists.automatic = automatic; });
}

bool VocabularyStore::setRejected(const QStringList& rejected)
{
    const QStringList kept = lastEntries(rejected, kRejectedLimit);
    return mutate([&](Lists& lists) { lists.rejected = kept; });
}

bool VocabularyStore::setSeenOnce(const QStringList& seenOnce)
{
    const QStringList kept = lastEntries(seenOnce, kSeenOnceLimit);
    return mutate([&](Lists& lists) { lists.seenOnce = kept; });
}

bool VocabularyStore::setTentative(const QSet<QString>& tentative)
{
    // A set has no fixed order. Sorting makes equal sets give equal lists, so mutate does not take
    // a reordering for a change.
    QStringList sorted(tentative.cbegin(), tentative.cend());
    // QString's operator< compares UTF-16 units; code-point order differs above the BMP.
    std::sort(sorted.begin(), sorted.end(), [](const QString& a, const QString& b) {
        // U+1F600 begins with the unit D83D and would sort before U+FF5E by units; by code point
        // it sorts after.
        return a.toStdU32String() < b.toStdU32String();
    });
    return mutate([&](Lists& lists) { lists.tentative = sorted; });
}

bool VocabularyStore::replaceForTesting(const Lists& replacement)
{
    return mutate([&](Lists& lists) { lists = replacement; });
}

// Applies the change to a copy and keeps it only if the lists differ; otherwise nothing is saved,
// nobody is notified and the result is false. True means held in memory, not that the file was
// written.
bool VocabularyStore::mutate(const Change& change)
{
    const std::optional<Lists> plain =
        hasPlainKeys() ? std::optional(readPlainLists()) : std::nullopt;
    enum class Through { Nothing, Cache, Pending } through = Through::Nothing;
    Lists held;
    {
        std::lock_guard lock(m_lock);
        if (m_cache) {
            Lists next = *m_cache;
            change(next);
            if (next != *m_cache) {
                m_cache = std::move(next);
                through = Through::Cache;
            }
        } else {
            // The first change before a load starts from the plain lists, so that writing the
            // result back to the plain keys does not lose what they held.
            const Lists base = m_pending ? *m_pending : plain.value_or(Lists{});
            Lists next = base;
            change(next);
            if (next != base) {
                m_pending = next;
                held = std::move(next);
                through = Through::Pending;
            }
        }
    }
    if (through == Through::Nothing)
        return false;
    if (through == Through::Cache) {
        scheduleSave();
    } else {
        // Keeps the change across a restart while the vocabulary file cannot be used; a later load
        // folds these lists in.
        writePlainLists(held);
        loadNowOrQueued(true);
    }
    notifyChanged();
    return true;
}

void VocabularyStore::flush(double timeoutSeconds)
{
    // The queue runs in order, so once this marker runs everything posted before it has.
    auto reached = std::make_shared<SharedResult<void>>();
    // Shared ownership lets the marker run even after a timed-out wait has returned.
    m_io.post([reached] { reached->succeed(); });
    reached->waitUntil(currentClock().uptime() + std::max(0.0, timeoutSeconds));
}

// ---- saving ----

void VocabularyStore::scheduleSave()
{
    bool background = false;
    {
        std::lock_guard lock(m_lock);
        background = m_background;
        if (background)
            m_savePending = true;
    }
    // Before preload the write happens in place, so it has been attempted by the time the setter
    // returns.
    if (!background) {
        persist();
        return;
    }
    // The job reads the cache when it runs, so several queued saves each write the newest lists,
    // not those at the time of posting.
    m_io.post([this] {
        {
            std::lock_guard lock(m_lock);
            m_savePending = false;
        }
        persist();
    });
}

void VocabularyStore::persist()
{
    std::optional<Lists> copy;
    std::optional<QByteArray> key;
    {
        std::lock_guard lock(m_lock);
        copy = m_cache;
        key = m_key;
    }
    if (!copy)
        return;
    // A key is created only when a save needs one. If that fails, the changes stay in memory and
    // the plain keys are not removed.
    if (!key) {
        key = createKey();
        if (!key) {
            logVocabulary(QStringLiteral(
                "Quillon vocabulary: no key, keeping changes in memory (plain keys kept)"));
            return;
        }
        std::lock_guard lock(m_lock);
        m_key = key;
    }
    if (!save(*copy, *key))
        return;
    bool folded = false;
    {
        std::lock_guard lock(m_lock);
        folded = m_plainFolded;
    }
    if (!folded)
        return;
    // The plain keys may be the only other copy, so they go only after the file has been read
    // again, opened and found equal to what was written. Otherwise the flag stays set and the next
    // save tries again.
    const Result<QByteArray> stored = readRegularFile(m_file, kFileLimitBytes);
    const auto readBack = stored ? open(*stored, *key) : std::nullopt;
    if (readBack && *readBack == *copy) {
        removePlainKeys();
        std::lock_guard lock(m_lock);
        m_plainFolded = false;
    }
}

bool VocabularyStore::save(const Lists& lists, const QByteArray& key) const
{
    const auto box = VocabularyCipher::seal(lists.toJson(), key);
    QString error;
    if (!box) {
        error = QStringLiteral("cannot seal");
    } else if (!QDir().mkpath(QFileInfo(m_file).absolutePath())) {
        error = QStringLiteral("cannot create the folder");
    } else if (const Status written = writeAtomically(m_file, QByteArray(kSignature + *box), 0600);
               !written) {
        error = written.error().message;
    }
    if (!error.isEmpty()) {
        logVocabulary(QStringLiteral("Quillon vocabulary save: ") + error);
        return false;
    }
    QFile::setPermissions(m_file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

std::optional<VocabularyStore::Lists> VocabularyStore::open(const QByteArray& bytes,
                                                            const QByteArray& key)
{
    // A file of exactly the four signature bytes holds no box and is refused.
    if (bytes.size() <= kSignature.size() || !bytes.startsWith(kSignature))
        return std::nullopt;
    const auto plaintext = VocabularyCipher::open(bytes.mid(kSignature.size()), key);
    if (!plaintext)
        return std::nullopt;
    return Lists::fromJson(*plaintext);
}

bool VocabularyStore::setAside(const QString& reason)
{
    const auto stamp = [] {
        return QLocale::c().toString(QDateTime::currentDateTime(),
                                     QStringLiteral("yyyyMMdd-HHmmss"));
    };
    const QString prefix = m_file + QStringLiteral(".unreadable-");
    QString target = prefix + stamp();
    // A second file set aside within the same second gets "-2", the next "-3"; a dangling link
    // also counts as taken.
    for (int count = 2; existsOrDangles(target); ++count)
        target = prefix + stamp() + u'-' + QString::number(count);
    if (!moveWithoutReplacing(m_file, target)) {
        logVocabulary(QStringLiteral("Quillon vocabulary: ") + reason +
                      QStringLiteral(", cannot move ") + QFileInfo(m_file).fileName() +
                      QStringLiteral(" aside; keeping it"));
        return false;
    }
    logVocabulary(QStringLiteral("Quillon vocabulary: ") + reason + QStringLiteral(", moved ") +
                  QFileInfo(m_file).fileName() + QStringLiteral(" aside to ") +
                  QFileInfo(target).fileName());
    return true;
}

// ---- rules on lists ----

VocabularyStore::Lists VocabularyStore::merge(const Lists& base, const Lists& incoming)
{
    // An empty base returns incoming as it is, without the filtering and limits below.
    if (base.isEmpty())
        return incoming;
    Lists merged = base;
    // Terms match by root-locale lower case and the base spelling wins: "Helm" merged with "helm",
    // "Kube" gives "Helm", "Kube".
    QSet<QString> lowered;
    for (const QString& term : base.terms)
        lowered.insert(text::rootLower(term));
    QStringList added;
    for (const QString& term : incoming.terms) {
        if (merged.terms.size() >= kMergedTermsLimit)
            break;
        const QString key = text::rootLower(term);
        if (lowered.contains(key))
            continue;
        lowered.insert(key);
        merged.terms.append(term);
        added.append(term);
    }
    // Only terms taken from incoming bring their learned marker along; a term the base already had
    // keeps the base's marking.
    for (const QString& term : added) {
        if (incoming.automatic.contains(term) && !merged.automatic.contains(term))
            merged.automatic.append(term);
    }
    merged.rejected = unionKeepingLast(base.rejected, incoming.rejected, kRejectedLimit);
    merged.seenOnce = unionKeepingLast(base.seenOnce, incoming.seenOnce, kSeenOnceLimit);
    merged.tentative.clear();
    for (const QString& entry :
         unionKeepingLast(base.tentative, incoming.tentative, kTentativeLimit)) {
        // Entries whose exact term did not make it into the merged list are dropped, so a
        // tentative mark always has its term.
        if (merged.terms.contains(entry))
            merged.tentative.append(entry);
    }
    return merged;
}

QStringList VocabularyStore::unionKeepingLast(const QStringList& first, const QStringList& second,
                                              qsizetype limit)
{
    // The first occurrence fixes the position and the cut comes last: [a, b] and [b, c] join to
    // [a, b, c], and a limit of 2 leaves [b, c].
    QStringList joined;
    QSet<QString> seen;
    for (const QStringList* list : {&first, &second}) {
        for (const QString& entry : *list) {
            if (!seen.contains(entry)) {
                seen.insert(entry);
                joined.append(entry);
            }
        }
    }
    return lastEntries(joined, limit);
}

VocabularyStore::Lists VocabularyStore::dropTentative(Lists lists)
{
    if (lists.tentative.isEmpty())
        return lists;
    const QStringList unsettled = lists.tentative;
    // Terms go first because the test needs the learned markers that the next step removes. With
    // terms A and B both tentative but only A learned, A goes and B stays as a manual term.
    lists.terms.removeIf([&](const QString& term) {
        return unsettled.contains(term) && lists.automatic.contains(term);
    });
    lists.automatic.removeIf([&](const QString& term) { return unsettled.contains(term); });
    lists.tentative.clear();
    return lists;
}

// ---- plain keys ----

bool VocabularyStore::hasPlainKeys() const
{
    return std::any_of(std::begin(kPlainKeys), std::end(kPlainKeys),
                       [this](const PlainKey& plain) { return m_defaults->contains(plain.key); });
}

VocabularyStore::Lists VocabularyStore::readPlainLists() const
{
    Lists lists;
    for (const PlainKey& plain : kPlainKeys)
        lists.*plain.list = m_defaults->stringArray(plain.key).value_or(QStringList());
    return lists;
}

void VocabularyStore::writePlainLists(const Lists& lists)
{
    for (const PlainKey& plain : kPlainKeys)
        m_defaults->setStringArray(plain.key, lists.*plain.list);
}

void VocabularyStore::removePlainKeys()
{
    for (const PlainKey& plain : kPlainKeys)
        m_defaults->remove(plain.key);
}

// ---- notification ----

void VocabularyStore::notifyChanged()
{
    {
        std::lock_guard lock(m_lock);
        // Changes made before the posted task runs share its one announcement.
        if (m_notifyPending)
            return;
        m_notifyPending = true;
    }
    onMain([](VocabularyStore& store) {
        {
            std::lock_guard lock(store.m_lock);
            // Cleared before observers run, so a change made by an observer posts a new
            // announcement.
            store.m_notifyPending = false;
        }
        announceChange(store);
    });
}

void VocabularyStore::announceChange(VocabularyStore& store)
{
    // Copied so that observers run without the lock and may add or remove observers themselves.
    // One removed during the round can still be called.
    std::vector<ChangeObserver> observers;
    {
        std::lock_guard lock(g_observerLock);
        for (const auto& entry : g_observers)
            observers.push_back(entry.second);
    }
    for (const auto& observer : observers)
        observer(store);
}

int VocabularyStore::observeChanges(ChangeObserver observer)
{
    std::lock_guard lock(g_observerLock);
    const int token = g_nextObserver++;
    g_observers.emplace_back(token, std::move(observer));
    return token;
}

void VocabularyStore::stopObservingChanges(int token)
{
    std::lock_guard lock(g_observerLock);
    std::erase_if(g_observers, [token](const auto& entry) { return entry.first == token; });
}

void VocabularyStore::reopenForTesting()
{
    // Drops the state in memory so that the next read loads from disk; background mode and
    // observers stay as they are.
    std::lock_guard lock(m_lock);
    m_cache.reset();
    m_key.reset();
    m_pending.reset();
    m_keyUnavailable = false;
    m_plainFolded = false;
}

} // namespace quillon
