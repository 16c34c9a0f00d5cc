#pragma once
// What the backend client needs of the account: the stored sign-in token, and somewhere to hand
// the refusals that concern it. The account installs one for the life of the process; tests
// install their own. With none installed there is no token and refusals go nowhere.

#include "core/ScopedOverride.h"

#include <QString>

#include <functional>
#include <optional>

namespace quillon {

struct StoredToken
{
    enum class State { found, notFound, failed };
    State state = State::notFound;
    QString token;          // when found
    int keychainStatus = 0; // when failed

    static StoredToken found(QString token) { return {State::found, std::move(token), 0}; }
    static StoredToken notFound() { return {}; }
    static StoredToken failed(int status) { return {State::failed, {}, status}; }
};

struct AccountLink
{
    // Reads the stored token under the account's own lock; any thread.
    std::function<StoredToken()> readToken;
    // Runs on the main executor: status, the reply's error code, the token the request carried.
    std::function<void(int status, std::optional<QString> errorCode,
                       std::optional<QString> tokenSent)>
        handleRefusal;

    // Puts this link in place until it is destroyed; the previous one comes back then.
    AccountLink() = default;
    AccountLink(const AccountLink&) = delete;
    AccountLink& operator=(const AccountLink&) = delete;

    // The link in place, or null.
    static const AccountLink* installed() { return ScopedOverride<AccountLink>::active(); }

private:
    ScopedOverride<AccountLink> m_inPlace{*this};
};

} // namespace quillon
