#pragma once
// The per-user secret store: one secret per service and account. Callers must be able to tell
// "no such item", "an item exists already" and "refused for now" (locked, prompt not allowed,
// no permission, no store on this desktop) apart, because each leads somewhere else: a secret
// that cannot be read now may still exist, so nothing sealed with it may be given up.
//
// Every call blocks its thread until the store answers; one that may show a prompt (an unlock)
// blocks for as long as the prompt is open, up to the store's limit, so callers that allow one
// call from a queue of their own, never from the main thread.

#include "platform/Facility.h"
#include <QByteArray>
#include <QString>

#include <optional>

namespace quillon::platform {

class Keychain
{
public:
    enum class Outcome { Success, NoItem, Duplicate, Refused };
    // What becomes of a secret added or updated on a desktop with no secret store at all.
    enum class WithoutStore {
        refuse,            // not kept anywhere: the caller keeps it in memory for this run
        keepInPrivateFile, // in a file only its owner may read, until a store appears
    };

    struct Result
    {
        Outcome outcome = Outcome::Success;
        // The store's own status code, for log lines; 0 on success.
        int status = 0;
        // The secret, for a successful find that returned data.
        std::optional<QByteArray> data;
        // The secret lives in a file protected by its permissions only: there is no secret
        // store on this desktop, or there was none when the secret was stored.
        bool keptInFile = false;
        // Refused because this desktop has no secret store at all (the secret may be in one
        // that is not running).
        bool noStore = false;
    };

    virtual ~Keychain() = default;
    // With allowUI false the store never shows a prompt: it refuses instead.
    virtual Result find(const QString& service, const QString& account, bool allowUI) = 0;
    // Duplicate when an item with this service and account exists already.
    virtual Result add(const QString& service, const QString& account, const QByteArray& data,
                       WithoutStore withoutStore) = 0;
    virtual Result update(const QString& service, const QString& account, const QByteArray& data,
                          WithoutStore withoutStore) = 0;
    virtual void remove(const QString& service, const QString& account) = 0;
    // From now on no call shows a prompt: those under way end at once, failing, and later calls
    // that would need one are refused. For the end of the program.
    virtual void endPrompts() {}
};

// The keychain of the selected desktop (the simulated one under QUILLON_PLATFORM=sim).
Keychain& keychain();

// Test hook: puts a keychain in place for one scope.
using ScopedKeychain = ScopedFacility<Keychain>;

} // namespace quillon::platform
