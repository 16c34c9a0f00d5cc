#pragma once
// The user's vocabulary: the only owner of the five lists. Readers take a copy; every change goes
// through a setter, applies in memory at once, is written afterwards to one file sealed with
// AES-256-GCM ("QNV1", nonce, ciphertext, tag) and is announced as "QuillonVocabularyChanged".
// While the key is refused for now (a locked keychain) the file is left alone and changes are
// held in memory and in four plain settings keys, which are also where an earlier version kept
// the vocabulary; they are folded into the file and removed once it has been written and read
// back. In background mode (the application) loads and saves run on "quillon.vocabulary.io" and
// the main thread never waits for the keychain or the disk; other stores work synchronously.

#include "core/Executor.h"
#include "core/Timer.h"
#include "platform/Defaults.h"
#include "vocabulary/VocabularyKey.h"
#include "vocabulary/VocabularyLists.h"

#include <QSet>
#include <QString>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace quillon {

class VocabularyStore : public std::enable_shared_from_this<VocabularyStore>
{
public:
    using Lists = VocabularyLists;
    using KeySource = VocabularyKeySource;
    using KeyState = VocabularyKeyState;
    using Change = std::function<void(Lists&)>;

    // The encrypted lists hold at most a few thousand short terms and pairs.
    static constexpr qint64 kFileLimitBytes = 16 << 20;
    using ChangeObserver = std::function<void(VocabularyStore& store)>;

    static inline const QString kChangedNotification = QStringLiteral("QuillonVocabularyChanged");
    static constexpr qsizetype kRejectedLimit = 500;
    static constexpr qsizetype kSeenOnceLimit = 200;
    static constexpr qsizetype kTentativeLimit = 100;
    static constexpr qsizetype kMergedTermsLimit = 300;

    // Stores are always held by shared_ptr: timers and notifications reach them weakly.
    VocabularyStore(QString file, KeySource keySource,
                    std::shared_ptr<platform::Defaults> defaults);
    ~VocabularyStore();
    VocabularyStore(const VocabularyStore&) = delete;
    VocabularyStore& operator=(const VocabularyStore&) = delete;

    // A new store over the application's file ("vocabulary.<id>.enc" in application support)
    // with its key in the Keychain ("<id>.vocabulary") and the process's settings.
    static std::shared_ptr<VocabularyStore> shared();

    const QString& file() const { return m_file; }
    const KeySource& keySource() const { return m_keySource; }
    const std::shared_ptr<platform::Defaults>& defaults() const { return m_defaults; }
    // The temporary folder of an isolated store (VocabularyIsolation.h).
    const std::optional<QString>& scratch() const { return m_scratch; }

    // ---- reading and loading ----
    // Switches to background mode and queues a load that may prompt; once, at launch.
    void preload();
    // A copy of the current lists. Before anything is loaded: in background mode on the main
    // thread the held changes (or empty lists) and a load without a prompt is queued; otherwise
    // a synchronous load first.
    Lists lists();
    void loadInBackground(bool allowUI);
    void load(bool allowUI);
    // The key is refused for now and nothing is loaded.
    bool isUnreadable() const;

    // ---- changing (each returns whether anything changed) ----
    bool setTerms(const QStringList& terms);
    bool setAuto(const QStringList& automatic);
    bool setRejected(const QStringList& rejected);     // keeps the last 500
    bool setSeenOnce(const QStringList& seenOnce);     // keeps the last 200
    bool setTentative(const QSet<QString>& tentative); // stored sorted by code point
    bool replaceForTesting(const Lists& lists);
    // The change runs under the store's lock: quick, and never calling the store.
    bool mutate(const Change& change);

    // Waits until the work queued on the store's queue before the call has run, or the timeout.
    void flush(double timeoutSeconds);

    // ---- the key (VocabularyStoreKey.cpp) ----
    KeyState readKey(bool allowUI) const;
    // The stored key, or a new one stored first; none when it cannot be had.
    std::optional<QByteArray> createKey();
    void deleteKeyForTesting();
    // Main thread: retries a refused load on unlock, wake and session activation, every 60 s.
    void retryWhenUnlocked();
    void startRetryTimer();
    void stopRetryTimer();
    void retryIfUnreadable();

    // Forgets what was loaded, so the next read loads the file as a new store would.
    void reopenForTesting();

    // ---- rules on lists ----
    static Lists merge(const Lists& base, const Lists& incoming);
    // The first list then the second, exact duplicates dropped, the last `limit` kept.
    static QStringList unionKeepingLast(const QStringList& first, const QStringList& second,
                                        qsizetype limit);
    // Learned terms still tentative when the file was last written are forgotten.
    static Lists dropTentative(Lists lists);
    // File bytes to lists; none for anything that is not a sealed record under this key.
    static std::optional<Lists> open(const QByteArray& bytes, const QByteArray& key);
    bool save(const Lists& lists, const QByteArray& key) const;

    // ---- "QuillonVocabularyChanged": process-wide, on the main executor ----
    static int observeChanges(ChangeObserver observer);
    static void stopObservingChanges(int token);

    // ---- isolation of diagnostic runs (VocabularyIsolation.cpp) ----
    static std::shared_ptr<VocabularyStore> isolatedForSelfCheck();
    static void discardIsolated(const std::shared_ptr<VocabularyStore>& store);
    static void discardAllIsolated();
    static std::vector<std::shared_ptr<VocabularyStore>> isolatedStores();


private:
    struct LoadResult
    {
        bool keyUsable = true;
        std::optional<QByteArray> key;
        Lists loaded;
        bool changed = false;
        std::optional<Lists> plain;
    };

    bool onMainThreadInBackground() const;
    void loadNowOrQueued(bool allowUIWhenSynchronous);
    bool finishLoad(const LoadResult& result);
    void scheduleSave();
    void persist();
    bool setAside(const QString& reason);
    void notifyChanged();
    static void announceChange(VocabularyStore& store);
    template<typename Work> void onMain(Work work);

    bool hasPlainKeys() const;
    Lists readPlainLists() const;
    void writePlainLists(const Lists& lists);
    void removePlainKeys();

    const QString m_file;
    const KeySource m_keySource;
    const std::shared_ptr<platform::Defaults> m_defaults;
    std::optional<QString> m_scratch;

    mutable std::mutex m_lock;
    std::optional<Lists> m_cache;
    std::optional<Lists> m_pending;
    std::optional<QByteArray> m_key;
    bool m_keyUnavailable = false;
    bool m_loading = false;
    bool m_plainFolded = false;
    bool m_notifyPending = false;
    bool m_savePending = false;
    bool m_background = false;

    // Main thread only.
    Timer m_retryTimer;
    std::optional<int> m_sessionObserver;

    // Last, so it stops (finishing the work in hand) before the members above go.
    SerialQueue m_io{"quillon.vocabulary.io"};
};

} // namespace quillon
