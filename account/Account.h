#pragma once
// The one object that knows whether somebody is signed in to the product's backend: the profile,
// the browser sign-in, the profile refresh and the probes of the sign-in service, refusals,
// sign-out and deletion; and the owner of the cloud gate, which it recomputes after every change
// that matters. Everything here runs on the main executor; only the gate (its own lock) and the
// token store (the token lock) are read from other threads. Observers hear every change.

#include "account/AccessTokenStore.h"
#include "account/AccountNeighbours.h"
#include "account/AccountUser.h"
#include "core/BuiltOnUse.h"
#include "core/ScopedOverride.h"
#include "core/Task.h"
#include "core/Timer.h"
#include "services/AccountLink.h"
#include "services/Notifications.h"

#include <QString>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace quillon::account {

// What an account deletion ended in.
enum class DeletionOutcome {
    deleted,     // the backend confirmed it
    notDeleted,  // it did not start or it failed (deleteFailed tells whether to show it)
    unconfirmed, // the account changed or ended while it ran
};

class Account
{
public:
    // The account in place: a scoped one (Scoped), else the application's (its services own it,
    // built on first use).
    static Account& shared();

    // ---- state (read on the main executor) ----
    bool signedIn() const { return m_signedIn; }
    bool tokenReadFailed() const { return m_tokenReadFailed; }
    bool signInServiceDown() const { return m_signInServiceDown; }
    bool probingSignIn() const { return m_probingSignIn; }
    const std::optional<AccountUser>& user() const { return m_user; }
    bool waiting() const { return m_waiting; }
    bool exchanging() const { return m_exchanging; }
    bool deletingAccount() const { return m_deletingAccount; }
    bool deleteFailed() const { return m_deleteFailed; }
    const std::optional<QString>& error() const { return m_error; }
    bool updateRequired() const { return m_updateRequired; }
    // The account feature is on and nobody is signed in.
    bool needsSignIn() const;

    // Whether the account may open windows and alerts on its own (false in diagnostic commands).
    bool showWindows = true;
    // Whether the user is busy right now; prompts and alerts wait while it answers true.
    std::function<bool()> isBusy = [] { return false; };
    AccountNeighbours neighbours = standInNeighbours();

    using Observer = std::function<void()>;
    int observe(Observer observer);
    void removeObserver(int token);

    // ---- state ----
    void updateCloudGate();
    void saveUser(const AccountUser& user);
    // For the diagnostic commands: assigns and recomputes the gate, as the state rules do.
    void setSignedIn(bool signedIn);
    void setUser(const std::optional<AccountUser>& user);
    void setUpdateRequired(bool required);
    void setWaiting(bool waiting);
    // Assigns the sign-in service's state and runs its change handler.
    void setSignInServiceDown(bool down);

    // ---- browser sign-in ----
    // Stores the pending sign-in and gives the login page's address; the caller opens it.
    QUrl startSignIn(const std::optional<QString>& method = std::nullopt);
    static QUrl loginURL();
    // True for the application's own sign-in links ("quillon://auth", "quillon://account").
    bool handleCallback(const QUrl& url);
    Task<void> exchangeCode(QString code, QString verifier);

    // ---- profile refresh and probes ----
    // The token check, the screen-unlock and activation observers and the 1800 s re-check.
    void startObservers();
    void checkStoredToken();
    void applyTokenRead(const TokenRead& read);
    Task<bool> refresh();
    void refreshIfStale(bool soon);
    Task<void> probeSignIn();
    void probeIfDue();
    // Diagnostic commands set it so no staleness refresh changes the account while they work.
    bool diagnosticHold = false;

    // ---- refusals, sign-out, deletion ----
    void handleRefusal(int status, const std::optional<QString>& code,
                       const std::optional<QString>& token);
    void signOut();
    void clear();
    Task<DeletionOutcome> deleteAccount();
    // Runs the action at the first 1 s tick at which isBusy answers false.
    void waitUntilIdle(std::function<void()> action);
    bool isCurrentToken(const QString& token);

    // Shows the keychain alert now, or once the user is idle.
    void showKeychainAlert(int status);
    // Shows it once the token's write is made, should the keychain refuse it.
    Task<void> alertWhenNotStored(AccessTokenStore::Written written);

    Account(const Account&) = delete;
    Account& operator=(const Account&) = delete;

    // Test hook: while one lives, Account::shared() is a fresh account built from the settings
    // in place (and the gate it computes); the previous one comes back when it ends.
    struct Scoped
    {
        Scoped();
        ~Scoped();
        Scoped(const Scoped&) = delete;
        Scoped& operator=(const Scoped&) = delete;
        Account& account() { return *m_account; }

    private:
        std::unique_ptr<Account> m_account;
        // Ended in the destructor before the previous account's gate is recomputed.
        std::optional<ScopedOverride<Account>> m_inPlace;
    };

private:
    friend class quillon::BuiltOnUse<Account>;
    Account();
    void publish();
    void signInServiceDownChanged(bool previous);
    void finishDeletion(const QString& token);
    void promptSignInWhenIdle();
    void whenIdle(std::function<void()> action);
    void bringUpAfterSignIn();
    void ensureModelIfMissing();
    bool applyExchangeAnswer(const JsonObject& answer);
    Task<DeletionOutcome> sendDeletion(QString token);

    bool m_signedIn = false;
    bool m_tokenReadFailed = false;
    bool m_signInServiceDown = false;
    bool m_probingSignIn = false;
    double m_lastProbe = -1e300; // uptime seconds; the distant past
    std::optional<AccountUser> m_user;
    bool m_waiting = false;
    bool m_exchanging = false;
    bool m_deletingAccount = false;
    bool m_deleteFailed = false;
    std::optional<QString> m_deletingToken;
    std::optional<QString> m_error;
    bool m_updateRequired = false;
    bool m_observersStarted = false;

    Timer m_recheckTimer;
    Timer m_probeTimer;
    Timer m_tokenRetry;
    // Idle waits: each runs until its action ran; none is kept by a caller.
    std::vector<std::shared_ptr<Timer>> m_idleWaits;
    std::optional<int> m_sessionObserver;
    // The program becoming active probes a sign-in service marked down.
    NotificationObservation m_activation;
    std::unique_ptr<AccountLink> m_link;

    std::vector<std::pair<int, Observer>> m_observers;
    int m_nextObserver = 1;
    // Expires with the account: tasks and queued work check it before touching a replaced one.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace quillon::account
