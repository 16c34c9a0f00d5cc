#pragma once
// The access token of the signed-in user: one secret in the keychain, an in-memory copy so the
// keychain is asked as seldom as possible, and one lock around both. Every read, store and
// deletion happens through a Held, which exists only while the lock is taken, so the token can
// never be touched unlocked. The token itself never reaches a log, a file or a text.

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
    // The store of this process.
    static AccessTokenStore& shared();

    // The keychain service of the token: this build's identifier and ".session", so the test
    // build keeps a token of its own. The account name is "token".
    static QString keychainService();
    static QString keychainAccount();

    // The token lock, held for the life of the value. Not re-entrant: hold one at a time and take
    // no other lock meanwhile.
    class Held
    {
    public:
        // From the cache when loaded; otherwise the keychain is asked. A failed read leaves the
        // cache unloaded, so the next read asks again.
        TokenRead read();
        // Replaces the stored item; the cache takes the token whatever the keychain says, so it
        // serves this process even when it could not be kept. Returns the keychain status (0 on
        // success).
        int save(const QString& token);
        // Deletes the item (a failure is ignored) and marks the token known absent.
        void remove();

    private:
        friend class AccessTokenStore;
        explicit Held(AccessTokenStore& store);
        AccessTokenStore& m_store;
        std::unique_lock<std::mutex> m_guard;
    };
    Held hold() { return Held(*this); }

    // One read under the lock.
    TokenRead lockedRead() { return hold().read(); }
    // The token when found; none both for notFound and failed.
    std::optional<QString> currentToken();

    // Forgets the cache (back to not loaded), for a test that changes the keychain underneath.
    void resetCache();

private:
    enum class CacheState { notLoaded, knownAbsent, token };

    std::mutex m_lock;
    // Guarded by m_lock.
    CacheState m_state = CacheState::notLoaded;
    QString m_token;
};

} // namespace quillon::account
