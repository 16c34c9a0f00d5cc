#pragma once
// The access token of the signed-in user: one secret in the keychain and an in-memory copy, so
// the keychain is asked as seldom as possible. A keychain write may wait for the user (an unlock
// prompt, for up to two minutes), so writes are made on the store's own queue, one at a time in
// the order they were asked for, the latest one last; the caller hears of each one's status when
// it is made, and never waits for it. The copy takes every change at once and answers every
// reader at once, on any thread; no lock is ever held across a keychain call; a read whose
// keychain answer arrives after a store or deletion began leaves the copy to that. Reads never
// prompt. The token itself never reaches a log, a file or a text.

#include "core/SharedResult.h"
#include "services/AccountLink.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>

namespace quillon {
class WorkerExecutor;
}

namespace quillon::account {

// What a read of the token gave: found (with the token), notFound, or failed (keychain status).
using TokenRead = StoredToken;

class AccessTokenStore
{
public:
    // A keychain write of the token: settled with the keychain's status (0 on success) once made.
    using Written = std::shared_ptr<SharedResult<int>>;
    // A write's status when the keychain has not answered within kWriteLimit.
    static constexpr int kNoAnswerStatus = -1;
    // Longer than the keychain's own limit for a prompt, with its calls.
    static constexpr double kWriteLimit = 180;
    // How long the end of the store waits for the writes asked for.
    static constexpr Seconds kTeardownBound{3.0};

    AccessTokenStore();
    // Ends the keychain's prompts (the program is ending) and waits, at most kTeardownBound, for
    // the writes asked for.
    ~AccessTokenStore();
    AccessTokenStore(const AccessTokenStore&) = delete;
    AccessTokenStore& operator=(const AccessTokenStore&) = delete;

    // The store in place (the application's services own one, or a test's scope).
    static AccessTokenStore& shared();

    // The keychain service of the token: this build's identifier and ".session", so the test
    // build keeps a token of its own. The account name is "token".
    static QString keychainService();
    static QString keychainAccount();

    // From the copy when loaded; otherwise the keychain is asked. A failed read leaves the copy
    // unloaded, so the next read asks again. Without any keychain on this desktop the token is
    // known absent.
    TokenRead read();
    // The token when found; none both for notFound and failed.
    std::optional<QString> currentToken();
    // The copy takes the token at once, so it serves this process whatever the keychain says
    // (with no keychain at all the token is kept in memory only, never in a file); the keychain's
    // item is replaced on the store's queue.
    Written save(const QString& token);
    // Marks the token known absent at once, then deletes the item (a failure is ignored).
    Written remove();
    // A write's status, heard on the caller's executor; kNoAnswerStatus after kWriteLimit.
    static Task<int> statusOf(Written written);
    // Waits at most `bound` for the writes asked for, those asked for meanwhile among them; true
    // when all were made.
    bool finishWrites(Seconds bound);

    // Forgets the copy (back to not loaded), for a test that changes the keychain underneath.
    void resetCache();

private:
    enum class CacheState { notLoaded, knownAbsent, token };
    // A change of the keychain's item: the token's UTF-8 bytes to store, or none to delete it.
    // Made on the caller's thread, so the write queue shares no string buffer with the cache
    // (Qt counts those with atomics the thread checker cannot see).
    using Write = std::optional<QByteArray>;

    // The copy's answer; none while it is not loaded. m_lock held.
    std::optional<TokenRead> cachedLocked() const;
    // A new copy, newer than any keychain read under way.
    void changeCache(CacheState state, const QString& token = {});
    // A keychain read's answer as the copy then stands: when the copy changed since the read
    // began, the copy's; otherwise the answer, which the copy takes unless it is a failure.
    TokenRead takeAnswer(std::uint64_t readAt, const TokenRead& answer);
    // Queues the write behind those asked for before it.
    Written writeInTurn(Write write);
    static int perform(const Write& write);

    // The writes' one thread. Its work holds nothing of the store, so the queue may be left to
    // the end of the process should a write never return.
    std::unique_ptr<WorkerExecutor> m_writes;

    // Guards every member below; held for a read or change of them only, never across a
    // keychain call.
    mutable std::mutex m_lock;
    CacheState m_state = CacheState::notLoaded;
    QString m_token;
    // Bumped by every change of the copy other than a read's.
    std::uint64_t m_changes = 0;
    // How many writes were asked for.
    std::uint64_t m_writesAsked = 0;
};

} // namespace quillon::account
