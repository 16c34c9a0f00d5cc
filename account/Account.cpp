/*
 * Keeps the account's state in memory, restores it from the settings when built and tells
 * observers when it changes. Requests and callbacks elsewhere change the state through the setters
 * here or through fields followed by a publish. A setter whose field feeds the cloud gate
 * recomputes the gate before it publishes, so an observer finds state and gate in agreement. Calls
 * from the backend client come in through the link, which reaches whichever account is in place.
 */
#include "account/Account.h"

#include "account/AccountSettings.h"
#include "core/BuiltOnUse.h"
#include "core/Clock.h"
#include "core/Executor.h"
#include "platform/Defaults.h"
#include "services/CloudGate.h"
#include "services/FeatureSwitches.h"

#include <algorithm>

namespace quillon::account {

namespace {

// The backend client's way to the account: the token under the token lock (any thread), and
// refusals handed to the account on the main executor.
std::unique_ptr<AccountLink> makeLink()
{
    auto link = std::make_unique<AccountLink>();
    link->readToken = [] { return AccessTokenStore::shared().read(); };
    link->handleRefusal = [](int status, std::optional<QString> code,
                             std::optional<QString> token) {
        // The account is looked up when the posted task runs, so a refusal reaches the account in
        // place at that moment.
        mainExecutor().post([status, code = std::move(code), token = std::move(token)] {
            Account::shared().handleRefusal(status, code, token);
        });
    };
    return link;
}

} // namespace

double secondsSince1970()
{
    using namespace std::chrono;
    return duration<double>(currentClock().wallTime().time_since_epoch()).count();
}

Account& Account::shared()
{
    if (Account* replacement = ScopedOverride<Account>::active())
        return *replacement;
    return BuiltOnUse<Account>::inPlace("account");
}

Account::Account()
{
    const auto settings = platform::settings();
    // The key's presence alone decides this: a stored value that does not parse still starts
    // signed in, but without a user.
    m_signedIn = settings->data(kAccountUserKey).has_value();
    if (m_signedIn) {
        const auto parsed = parseJson(*settings->data(kAccountUserKey));
        if (parsed && parsed->isObject())
            m_user = AccountUser::fromJson(parsed->toObject());
    }
    const auto userId = m_user ? std::optional(m_user->id) : std::nullopt;
    neighbours.markExistingAccount(userId);
    neighbours.switchContributionAccount(userId);
    m_link = makeLink();
    updateCloudGate();
}

bool Account::needsSignIn() const
{
    return featureAccountEnabled() && !m_signedIn;
}

int Account::observe(Observer observer)
{
    // The number stored with the observer is the one returned, and it is not handed out again.
    m_observers.emplace_back(m_nextObserver, std::move(observer));
    return m_nextObserver++;
}

void Account::removeObserver(int token)
{
    std::erase_if(m_observers, [token](const auto& entry) { return entry.first == token; });
}

void Account::publish()
{
    // A copy, so an observer may add or remove observers while it runs. One removed in mid-round
    // is still called in that round.
    const auto observers = m_observers;
    for (const auto& [token, observer] : observers)
        observer();
}

void Account::updateCloudGate()
{
    using CloudGate::Block;
    // A required update outranks the rest, even when signed in. Being signed out blocks only while
    // the feature is on and the sign-in service is up, so an outage gives none instead of signIn.
    Block block = Block::signIn;
    if (m_updateRequired)
        block = Block::update;
    else if (!featureAccountEnabled() || m_signedIn || m_signInServiceDown)
        block = Block::none;
    CloudGate::store(block);
}

void Account::saveUser(const AccountUser& user)
{
    m_user = user;
    neighbours.switchContributionAccount(user.id);
    platform::settings()->setObject(kAccountUserKey, writeJson(user.toJson()));
    publish();
}

void Account::setSignedIn(bool signedIn)
{
    m_signedIn = signedIn;
    updateCloudGate();
    publish();
}

void Account::setUser(const std::optional<AccountUser>& user)
{
    // Changes memory only; saveUser also writes the settings and switches the contribution
    // account.
    m_user = user;
    publish();
}

void Account::setUpdateRequired(bool required)
{
    m_updateRequired = required;
    updateCloudGate();
    publish();
}

void Account::setWaiting(bool waiting)
{
    m_waiting = waiting;
    publish();
}

Account::Scoped::Scoped()
    : m_account(new Account())
{
    m_inPlace.emplace(*m_account);
}

Account::Scoped::~Scoped()
{
    // The override ends first, so that active() finds an enclosing scope and not the account about
    // to be destroyed.
    m_inPlace.reset();
    CloudGate::store(CloudGate::Block::none);
    if (Account* previous = ScopedOverride<Account>::active())
        previous->updateCloudGate();
}

} // namespace quillon::account
