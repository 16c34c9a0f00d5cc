#pragma once
// The access token of the signed-in user: one secret in the keychain, an in-memory copy so the
// keychain is asked as seldom as possible, and two locks: one that serialises every keychain call
// on the item, and one around the copy. A keychain call may wait for the user (an unlock prompt
// runs a nested event loop for up to two minutes), so the copy's lock is never held across one:
// a loaded copy answers every reader at once, on any thread, also from inside that loop. Reads,
// stores and deletions that reach the keychain happen through a Held, which exists only while
// the keychain lock is taken. The token itself never reaches a log, a file or a text.

#include "services/AccountLink.h"

#include <QString>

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

    // The keychain lock, held for the life of the value. Not re-entrant: hold one at a time.
    class Held
    {
    public:
        // From the copy when loaded; otherwise the keychain is asked. A failed read leaves the
        // copy unloaded, so the next read asks again. Without any keychain on this desktop the
        // token is known absent.
        TokenRead read();
        // The copy takes the token first, so it serves this process whatever the keychain says
        // (with no keychain at all the token is kept in memory only, never in a file); then the
        // keychain's item is replaced. Returns the keychain status (0 on success).
        int save(const QString& token);
        // Marks the token known absent, then deletes the item (a failure is ignored).
        void remove();

    private:
        friend class AccessTokenStore;
        explicit Held(AccessTokenStore& store);
        AccessTokenStore& m_store;
        std::unique_lock<std::mutex> m_guard;
    };
    Held hold() { return Held(*this); }

    // The loaded copy, or one read under the keychain lock.
    TokenRead lockedRead();
    // The token when found; none both for notFound and failed.
    std::optional<QString> currentToken();

    // Forgets the copy (back to not loaded), for a test that changes the keychain underneath.
    void resetCache();

private:
    enum class CacheState { notLoaded, knownAbsent, token };

    // The copy's answer; none while it is not loaded.
    std::optional<TokenRead> cachedRead() const;
    void setCache(CacheState state, const QString& token = {});

    // Serialises the keychain calls on the item; held across them, prompts included.
    std::mutex m_keychainLock;
    // Guards m_state and m_token; held for a read or change of them only.
    mutable std::mutex m_cacheLock;
    CacheState m_state = CacheState::notLoaded;
    QString m_token;
};

} // namespace quillon::account
