#pragma once
// The access token of the signed-in user: one secret in the keychain and an in-memory copy, so
// the keychain is asked as seldom as possible. A keychain call may wait for the user (an unlock
// prompt runs a nested event loop for up to two minutes, in which the main thread's other work
// runs and may reach this store again), so no lock is ever held across one: the copy answers
// every reader at once, on any thread, also from inside that loop; a read whose keychain answer
// arrives after a store or deletion began leaves the copy to that; and writes to the keychain
// happen one at a time, a write asked for while one is under way being made by that writer right
// after its own, the latest one last. The token itself never reaches a log, a file or a text.

#include "services/AccountLink.h"

#include <QString>

#include <cstdint>
#include <mutex>
#include <optional>

namespace quillon::account {

// What a read of the token gave: found (with the token), notFound, or failed (keychain status).
using TokenRead = StoredToken;

class AccessTokenStore
{
public:
    // The store in place (the application's services own one), or one of its own outside it.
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
    // The copy takes the token first, so it serves this process whatever the keychain says (with
    // no keychain at all the token is kept in memory only, never in a file); then the keychain's
    // item is replaced. Returns the keychain status (0 on success); 0 too when the write was left
    // to the one under way, which writes it next.
    int save(const QString& token);
    // Marks the token known absent, then deletes the item (a failure is ignored).
    void remove();

    // Forgets the copy (back to not loaded), for a test that changes the keychain underneath.
    void resetCache();

private:
    enum class CacheState { notLoaded, knownAbsent, token };
    // A change of the keychain's item: the token to store, or none to delete it.
    using Write = std::optional<QString>;

    // The copy's answer; none while it is not loaded. m_lock held.
    std::optional<TokenRead> cachedLocked() const;
    // A new copy, newer than any keychain read under way.
    void changeCache(CacheState state, const QString& token = {});
    // A keychain read's answer as the copy then stands: when the copy changed since the read
    // began, the copy's; otherwise the answer, which the copy takes unless it is a failure.
    TokenRead takeAnswer(std::uint64_t readAt, const TokenRead& answer);
    // Makes the write, then any asked for meanwhile; the status of the first. Without the lock.
    int writeInTurn(const Write& write);
    static int perform(const Write& write);

    // Guards every member below; held for a read or change of them only, never across a
    // keychain call.
    mutable std::mutex m_lock;
    CacheState m_state = CacheState::notLoaded;
    QString m_token;
    // Bumped by every change of the copy other than a read's.
    std::uint64_t m_changes = 0;
    // A write is under way; the latest write asked for meanwhile.
    bool m_writing = false;
    std::optional<Write> m_nextWrite;
};

} // namespace quillon::account
