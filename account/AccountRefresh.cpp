// Keeping the token, the stored profile and the backend's view of the account in step, and
// watching the sign-in service: the token check, the profile refresh, the staleness rule, the
// probe and the observers started at launch.
#include "account/Account.h"
#include "account/AccountSettings.h"
#include "core/Clock.h"
#include "core/Executor.h"
#include "platform/Defaults.h"
#include "platform/SessionEvents.h"
#include "services/Backend.h"
#include "services/FeatureSwitches.h"
#include "services/HttpStatus.h"

namespace quillon::account {

namespace {

// The timer ticks far more often than a refresh falls due: 86400 / 1800 is 48 ticks to a stale
// profile.
constexpr double kRecheckIntervalSeconds = 1800;
constexpr double kProbeIntervalSeconds = 60;
constexpr double kTokenRetrySeconds = 30;
// Shorter than the 60 s probe timer, so the spacing holds back activations that follow a probe
// closely and lets the timer's own ticks through.
constexpr double kProbeSpacingSeconds = 30;
constexpr double kSoonAgeSeconds = 60;
constexpr double kStaleAgeSeconds = 86400;
constexpr double kProfileTimeoutSeconds = 10;
constexpr double kProbeTimeoutSeconds = 8;

const QString kProfilePath = QStringLiteral("api/auth/me");
const QString kGet = QStringLiteral("GET");

// What a probe of the sign-in service found.
enum class ProbeOutcome { up, notFound, unreachable };

Task<ProbeOutcome> sendProbe()
{
    // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
    Backend::RequestOptions options{.timeout = kProbeTimeoutSeconds, .anonymous = true};
    const Backend::Reply<JsonObject> answer =
        co_await Backend::request(kProfilePath, kGet, options);
    // The request carries no sign-in, so a 401 proves the service is answering just as a success
    // does.
    if (answer || answer.error().isHttp(HttpStatus::kUnauthorized))
        co_return ProbeOutcome::up;
    if (answer.error().isHttp(HttpStatus::kNotFound))
        co_return ProbeOutcome::notFound;
    // Whatever is left, such as a timeout or a 500. Both this and notFound mark the service down,
    // but only this one makes the caller fetch the on-device model.
    co_return ProbeOutcome::unreachable;
}

bool isSignedOutRefusal(const Backend::Failure& failure)
{
    // A 401 alone is not enough to end the sign-in; the body must also name signed_out.
    return failure.isHttp(HttpStatus::kUnauthorized) && failure.body().contains(u"signed_out");
}

} // namespace

void Account::startObservers()
{
    // A second call would register another session observer and overwrite the first one's number.
    if (m_observersStarted)
        return;
    m_observersStarted = true;
    checkStoredToken();
    // The callbacks here look the account up when they fire and hold no pointer to this one, so
    // they follow a replacement.
    m_sessionObserver = platform::sessionEvents().addObserver([](platform::SessionEvents::Event event) {
        if (event != platform::SessionEvents::Event::ScreenUnlocked)
            return;
        Account& account = Account::shared();
        if (account.tokenReadFailed())
            account.checkStoredToken();
    });
    m_recheckTimer = Timer::repeating(mainExecutor(), Seconds(kRecheckIntervalSeconds), [] {
        Account::shared().refreshIfStale(false);
    });
    m_activation = NotificationObservation(notifications(), notification::kApplicationBecameActive,
                                           [] { Account::shared().probeIfDue(); });
}

void Account::checkStoredToken()
{
    const std::weak_ptr<bool> alive = m_alive;
    // The store is read on a pool thread and the result applied on the main executor, where the
    // account's state lives. The alive check comes before this is used, since the account may have
    // ended meanwhile.
    pool().post([this, alive] {
        const TokenRead read = AccessTokenStore::shared().read();
        mainExecutor().post([this, alive, read] {
            if (!alive.expired())
                applyTokenRead(read);
        });
    });
}

void Account::applyTokenRead(const TokenRead& read)
{
    // A new result replaces the waiting retry, whichever read it came from, so at most one retry
    // is pending.
    m_tokenRetry.cancel();
    switch (read.state) {
    case TokenRead::State::found:
        m_tokenReadFailed = false;
        if (!m_signedIn)
            setSignedIn(true);
        publish();
        refreshIfStale(true);
        return;
    case TokenRead::State::failed:
        // A failed read says nothing about whether a token exists, so m_signedIn stays as it was.
        // The flag holds refreshes back until a later read succeeds, after 30 s or at a screen
        // unlock.
        m_tokenReadFailed = true;
        m_tokenRetry = Timer::once(mainExecutor(), Seconds(kTokenRetrySeconds),
                                   [] { Account::shared().checkStoredToken(); });
        publish();
        return;
    case TokenRead::State::notFound:
        m_tokenReadFailed = false;
        if (m_signedIn)
            clear();
        publish();
        // Tested again because clear() may just have signed the account out; a token that vanished
        // therefore leads to a probe too.
        if (featureAccountEnabled() && !m_signedIn)
            spawn(mainExecutor(), probeSignIn());
        return;
    }
}

Task<bool> Account::refresh()
{
    if (!m_signedIn || m_tokenReadFailed)
        co_return false;
    auto& tokens = AccessTokenStore::shared();
    const TokenRead read = tokens.read();
    if (read.state == TokenRead::State::notFound) {
        clear();
        co_return false;
    }
    if (read.state == TokenRead::State::failed) {
        // Handing the failure on sets the flag and starts the retry timer, as a failed check does.
        applyTokenRead(read);
        co_return false;
    }
    const QString token = read.token;
    // Taken before the co_await; after it, no member may be touched until this has been tested.
    const std::weak_ptr<bool> alive = m_alive;

    Backend::RequestOptions options{.timeout = kProfileTimeoutSeconds, .token = token};
    const Backend::Reply<JsonObject> answer =
        co_await Backend::request(kProfilePath, kGet, options);
    if (alive.expired())
        co_return false;

    if (answer) {
        // An answer that arrives after a sign-out or a new sign-in is dropped whole.
        const TokenRead now = tokens.read();
        if (now.state != TokenRead::State::found || now.token != token)
            co_return false;
        // Stamped even when the answer has no usable user, so the age counts from the last
        // accepted answer.
        platform::settings()->setDouble(kAccountCheckedAtKey, secondsSince1970());
        if (const auto user = userFromJSON(answer->find("user")))
            saveUser(*user);
        neighbours.storeContributionDefault(answer->value("contrib_default").stringValue());
        co_return true;
    }
    if (isSignedOutRefusal(answer.error())) {
        // The refusal concerns the token that was sent. If another has been stored since, the new
        // sign-in is left alone.
        const TokenRead now = tokens.read();
        if (now.state == TokenRead::State::found && now.token == token) {
            clear();
            promptSignInWhenIdle();
        }
    }
    // Other failures leave the sign-in and the time stamp untouched, so the profile stays due and
    // a later check tries again.
    co_return false;
}

void Account::refreshIfStale(bool soon)
{
    if (!m_signedIn || m_tokenReadFailed || diagnosticHold)
        return;
    const double age = secondsSince1970() - platform::settings()->doubleValue(kAccountCheckedAtKey);
    // With a profile 3600 s old, a soon call refreshes (3600 > 60) while the periodic call does
    // not (3600 < 86400).
    const bool due = soon ? age > kSoonAgeSeconds : age > kStaleAgeSeconds;
    if (!due)
        return;
    spawn(mainExecutor(), refresh(), [](bool) {});
}

Task<void> Account::probeSignIn()
{
    const std::weak_ptr<bool> alive = m_alive;
    // Noted before the request goes out, so the spacing also covers a probe that is still running.
    m_lastProbe = currentClock().uptime();
    m_probingSignIn = true;
    publish();
    const ProbeOutcome outcome = co_await sendProbe();
    if (alive.expired())
        co_return;
    setSignInServiceDown(outcome != ProbeOutcome::up);
    if (outcome == ProbeOutcome::unreachable)
        ensureModelIfMissing();
    m_probingSignIn = false;
    publish();
}

void Account::probeIfDue()
{
    if (!m_signInServiceDown || m_signedIn)
        return;
    // m_lastProbe starts in the distant past, so the first probe passes this test.
    if (!(currentClock().uptime() - m_lastProbe > kProbeSpacingSeconds))
        return;
    spawn(mainExecutor(), probeSignIn());
}

void Account::setSignInServiceDown(bool down)
{
    const bool previous = m_signInServiceDown;
    m_signInServiceDown = down;
    signInServiceDownChanged(previous);
    publish();
}

void Account::signInServiceDownChanged(bool previous)
{
    // Without a change the running probe timer is kept, so repeated failures do not keep
    // restarting its 60 s.
    if (m_signInServiceDown == previous)
        return;
    updateCloudGate();
    m_probeTimer.cancel();
    if (m_signInServiceDown)
        m_probeTimer = Timer::repeating(mainExecutor(), Seconds(kProbeIntervalSeconds),
                                        [] { Account::shared().probeIfDue(); });
}

void Account::ensureModelIfMissing()
{
    if (!neighbours.isModelDownloaded())
        neighbours.ensureModelDownloaded();
}

} // namespace quillon::account
