// Ending or limiting a sign-in: the backend's refusals, sign-out, forgetting the account, account
// deletion with its retries, and holding prompts back while the user dictates.
#include "account/Account.h"
#include "account/AccountSettings.h"
#include "core/Executor.h"
#include "platform/Defaults.h"
#include "services/Backend.h"
#include "services/FeatureSwitches.h"
#include "services/HttpStatus.h"

namespace quillon::account {

namespace {

constexpr double kIdlePollSeconds = 1.0;
constexpr double kLogoutTimeoutSeconds = 10;
constexpr double kDeletionTimeoutSeconds = 320;
// Resends come on top of the first request, so a deletion is sent at most six times.
constexpr int kDeletionResends = 5;
const QString kLogoutPath = QStringLiteral("api/auth/logout");
const QString kDeletionPath = QStringLiteral("api/account/delete");
const QString kPost = QStringLiteral("POST");

JsonObject deletionBody()
{
    return JsonObject{{"confirm", "delete"}};
}

Task<void> sendLogout(QString token)
{
    // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
    Backend::RequestOptions options{
        .body = JsonObject{}, .timeout = kLogoutTimeoutSeconds, .token = token};
    // The local sign-out does not depend on the backend hearing of it.
    (void)co_await Backend::request(kLogoutPath, kPost, options);
}

} // namespace

void Account::handleRefusal(int status, const std::optional<QString>& code,
                            const std::optional<QString>& token)
{
    if (status == HttpStatus::kUpgradeRequired && code == u"update_required") {
        // Later refusals of the same kind stop here, so the update check and the window come once
        // for each time the flag is raised.
        if (m_updateRequired)
            return;
        setUpdateRequired(true);
        neighbours.checkForUpdatesInBackground();
        // showWindows is read when the action runs, which may be long after the refusal.
        whenIdle([this] {
            if (showWindows)
                neighbours.showMainWindow(std::nullopt);
        });
        return;
    }
    if (status == HttpStatus::kUnauthorized && code == u"sign_in_required"
        && featureAccountEnabled()) {
        // A refusal of a token that has since been replaced changes nothing.
        if (token && m_signedIn && isCurrentToken(*token))
            clear();
        // Reached signed out either from the start or through the clear() above. If the refused
        // token is not the current one, or none was given, a signed-in account stays signed in and
        // sees no prompt.
        if (!m_signedIn)
            promptSignInWhenIdle();
    }
}

void Account::promptSignInWhenIdle()
{
    whenIdle([this] { neighbours.promptSignIn(); });
}

void Account::whenIdle(std::function<void()> action)
{
    // When the user is idle the action runs before this returns, so callers must have their state
    // settled first.
    if (isBusy())
        waitUntilIdle(std::move(action));
    else
        action();
}

void Account::signOut()
{
    // The running deletion still needs the token and decides itself when to clear the account.
    if (m_deletingAccount)
        return;
    // Read before clear() removes it; the logout request keeps its own copy.
    const TokenRead read = AccessTokenStore::shared().read();
    if (read.state == TokenRead::State::found)
        spawn(pool(), sendLogout(read.token));
    clear();
}

void Account::clear()
{
    AccessTokenStore::shared().remove();
    const auto settings = platform::settings();
    settings->remove(kAccountUserKey);
    settings->remove(kAccountCheckedAtKey);
    m_signedIn = false;
    // The gate depends on m_signedIn, so it is recomputed after that falls. Observers hear once,
    // at the end, and do not see a half-cleared account.
    updateCloudGate();
    m_deleteFailed = false;
    m_deletingAccount = false;
    // With no deleting token left, a finishDeletion that comes later for the old deletion finds no
    // match and changes nothing.
    m_deletingToken.reset();
    m_user.reset();
    neighbours.switchContributionAccount(std::nullopt);
    publish();
}

bool Account::isCurrentToken(const QString& token)
{
    const TokenRead read = AccessTokenStore::shared().read();
    return read.state == TokenRead::State::found && read.token == token;
}

void Account::finishDeletion(const QString& token)
{
    // Only the deletion that set the token may end it; a newer one under another token keeps its
    // flags.
    if (m_deletingToken && *m_deletingToken == token) {
        m_deletingToken.reset();
        m_deletingAccount = false;
        publish();
    }
}

void Account::waitUntilIdle(std::function<void()> action)
{
    auto timer = std::make_shared<Timer>();
    // The callback holds the timer weakly, because a timer owning a callback that owns the timer
    // would never be freed.
    std::weak_ptr<Timer> weak = timer;
    *timer = Timer::repeating(mainExecutor(), Seconds(kIdlePollSeconds),
                              [this, weak, action = std::move(action)] {
                                  if (isBusy())
                                      return;
                                  // Keeps the timer alive after it is erased from m_idleWaits
                                  // below.
                                  const auto self = weak.lock();
                                  if (!self)
                                      return;
                                  // Cancelled and taken off the list before the action runs, so
                                  // the action happens once and may itself start a new wait.
                                  self->cancel();
                                  std::erase(m_idleWaits, self);
                                  action();
                              });
    m_idleWaits.push_back(std::move(timer));
}

void Account::showKeychainAlert(int status)
{
    whenIdle([this, status] {
        if (showWindows)
            neighbours.showKeychainAlert(status);
    });
}

Task<DeletionOutcome> Account::deleteAccount()
{
    if (m_deletingAccount)
        co_return DeletionOutcome::notDeleted;
    if (!m_signedIn) {
        // Nothing to delete, so a failure shown from an earlier attempt is withdrawn.
        m_deleteFailed = false;
        publish();
        co_return DeletionOutcome::notDeleted;
    }
    const TokenRead read = AccessTokenStore::shared().read();
    if (read.state != TokenRead::State::found) {
        m_deleteFailed = true;
        publish();
        co_return DeletionOutcome::notDeleted;
    }
    const QString token = read.token;
    // Set before the first co_await, so a second call made while this one waits is turned away at
    // the top.
    m_deletingAccount = true;
    m_deletingToken = token;
    m_deleteFailed = false;
    publish();

    if (featureContributeEnabled())
        co_await neighbours.deleteContributions();
    // The wait above leaves time for a sign-out or a new sign-in, and the deletion must not go on
    // for an account that is no longer the current one.
    if (!isCurrentToken(token)) {
        finishDeletion(token);
        co_return DeletionOutcome::unconfirmed;
    }
    const DeletionOutcome outcome = co_await sendDeletion(token);
    finishDeletion(token);
    co_return outcome;
}

// Sends the deletion until it is decided; the caller finishes the deletion.
Task<DeletionOutcome> Account::sendDeletion(QString token)
{
    int retries = 0;
    // The outcome of a failure: a failure to show while the token is still ours, else unconfirmed.
    const auto failed = [this, &token] {
        // The lambda refers to the coroutine's own copy of the token, which lives in its frame
        // across each wait.
        if (!isCurrentToken(token))
            return DeletionOutcome::unconfirmed;
        m_deleteFailed = true;
        publish();
        return DeletionOutcome::notDeleted;
    };
    for (;;) {
        Backend::RequestOptions options{.body = deletionBody(),
                                        .timeout = kDeletionTimeoutSeconds, .token = token};
        const Backend::Reply<JsonObject> answer =
            co_await Backend::request(kDeletionPath, kPost, options);
        // Stays empty for a transport failure, which keeps a lost answer apart from a refusal by
        // the backend.
        std::optional<Backend::Failure> refusal;
        if (!answer && answer.error().kind() == Backend::Failure::Kind::http)
            refusal = answer.error();

        if (answer) {
            // The token is checked on both sides of the wait: a new sign-in made during it must
            // not be cleared. The outcome is deleted either way, as the backend has confirmed it.
            if (isCurrentToken(token)) {
                if (featureContributeEnabled())
                    co_await neighbours.deleteContributions();
                if (isCurrentToken(token))
                    clear();
            }
            co_return DeletionOutcome::deleted;
        }
        if (refusal && refusal->isHttp(HttpStatus::kServiceUnavailable)
            && Backend::errorCode(refusal->body()) == u"not_done") {
            // After five resends retries is 5, so a sixth not_done answer fails. The resends
            // follow one another without a pause.
            if (retries < kDeletionResends) {
                ++retries;
                if (isCurrentToken(token))
                    continue;
                co_return DeletionOutcome::unconfirmed;
            }
            co_return failed();
        }
        const bool unauthorized = refusal && refusal->isHttp(HttpStatus::kUnauthorized);
        // Any other status is a definite no, for instance a 400, or a 503 without not_done.
        if (refusal && !unauthorized)
            co_return failed();
        // A 401 or a lost answer: the refresh finds out whether the backend ended the sign-in.
        if (unauthorized || (isCurrentToken(token) && m_signedIn)) {
            // refresh() clears the account if the backend reports it signed out. A token that is
            // still current afterwards means the sign-in lives on, so the deletion is shown as
            // failed; otherwise the result stays unconfirmed.
            co_await refresh();
            if (isCurrentToken(token) && m_signedIn) {
                m_deleteFailed = true;
                publish();
                co_return DeletionOutcome::notDeleted;
            }
        }
        co_return DeletionOutcome::unconfirmed;
    }
}

} // namespace quillon::account
