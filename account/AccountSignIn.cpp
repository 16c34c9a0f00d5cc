// Browser sign-in: the pending sign-in, the login address with its proof key, the callback checks
// and the code exchange with its retries.
#include "account/Account.h"
#include "account/AccountSettings.h"
#include "account/SignInProof.h"
#include "core/Executor.h"
#include "platform/Defaults.h"
#include "services/Backend.h"
#include "services/HttpStatus.h"
#include "services/L.h"

#include <QUrlQuery>

#include <map>

namespace quillon::account {

namespace {

constexpr double kPendingLifetimeSeconds = 600;
constexpr double kExchangeTimeoutSeconds = 15;
// Counts the first try: the attempts start after waits of 0, 1 and 2 seconds.
constexpr int kExchangeAttempts = 3;
const QString kExchangePath = QStringLiteral("api/auth/exchange");
const QString kPost = QStringLiteral("POST");

struct PendingSignIn
{
    QString verifier;
    QString state;
    double at = 0;
};

std::optional<PendingSignIn> readPendingSignIn()
{
    // An entry with a missing field or a wrong type counts as no pending sign-in at all, so
    // callers never see a half-filled one.
    const auto stored = platform::settings()->dictionary(kAuthPendingKey);
    if (!stored)
        return std::nullopt;
    const QVariant verifier = stored->value("verifier");
    const QVariant state = stored->value("state");
    const QVariant at = stored->value("at");
    if (verifier.typeId() != QMetaType::QString || state.typeId() != QMetaType::QString
        || !platform::Defaults::isNumber(at))
        return std::nullopt;
    return PendingSignIn{verifier.toString(), state.toString(), at.toDouble()};
}

// The first occurrence of each name counts; an item without a value is the empty string.
std::map<QString, QString> queryItems(const QUrl& url)
{
    std::map<QString, QString> items;
    // emplace leaves an existing name alone, so state=a&state=b gives a.
    for (const auto& [name, value] : QUrlQuery(url).queryItems(QUrl::FullyDecoded))
        items.emplace(name, value);
    return items;
}

enum class ExchangeStep { done, refused, retry };

JsonObject exchangeBody(const QString& code, const QString& verifier)
{
    return JsonObject{{"code", code}, {"verifier", verifier}};
}

} // namespace

QUrl Account::loginURL()
{
    return Backend::webURL(QStringLiteral("login/"));
}

QUrl Account::startSignIn(const std::optional<QString>& method)
{
    const QString verifier = randomBase64URL(kVerifierBytes);
    const QString state = randomBase64URL(kStateBytes);
    // Overwrites an earlier pending sign-in, so only the newest login page can be completed. The
    // verifier stays here and the address carries just the challenge made from it; the exchange
    // later presents the verifier itself.
    platform::settings()->setObject(
        kAuthPendingKey,
        QVariantMap{{"verifier", verifier}, {"state", state}, {"at", secondsSince1970()}});

    QUrl address = loginURL();
    QUrlQuery query;
    query.addQueryItem("challenge", pkceChallenge(verifier));
    query.addQueryItem("state", state);
    if (method)
        query.addQueryItem("method", *method);
    // Replaces any query the address already had.
    address.setQuery(query);

    m_error.reset();
    m_waiting = true;
    publish();
    return address;
}

bool Account::handleCallback(const QUrl& url)
{
    // The result says whether the link belongs to the application, not whether a sign-in came of
    // it: links that are expired or incomplete also give true.
    if (url.scheme().toLower() != u"quillon")
        return false;
    const QString host = url.host().toLower();
    if (host == u"account") {
        if (showWindows)
            neighbours.showMainWindow(QStringLiteral("account"));
        return true;
    }
    if (host != u"auth")
        return false;

    const auto items = queryItems(url);
    const auto pending = readPendingSignIn();
    if (!pending)
        return true;
    // An age of 599 s still passes; 600 s does not.
    if (secondsSince1970() - pending->at >= kPendingLifetimeSeconds)
        return true;
    const auto state = items.find("state");
    if (state == items.end())
        return true;
    if (!constantTimeEquals(state->second, pending->state)) {
        // The answer of a sign-in page that a newer one replaced: the window would go on asking
        // to finish in the browser, where the user just did.
        m_error = L("account.olderPage");
        // The pending entry is kept on this path, so the newer page can still finish its sign-in.
        publish();
        return true;
    }
    const auto code = items.find("code");
    if (code == items.end() || code->second.isEmpty())
        return true;

    // Used once: the same link opened again finds no pending sign-in.
    platform::settings()->remove(kAuthPendingKey);
    // pending is a local copy, so the verifier outlives the removal above.
    spawn(mainExecutor(), exchangeCode(code->second, pending->verifier));
    return true;
}

bool Account::applyExchangeAnswer(const JsonObject& answer)
{
    const std::optional<QString> token = answer.value("token").stringValue();
    const std::optional<AccountUser> user = userFromJSON(answer.find("user"));
    // Checked before anything is changed, so an unusable answer leaves the account as it was and
    // the caller can try again.
    if (!token || token->isEmpty() || !user)
        return false;

    // The outcome of the write is awaited in a task of its own, so the sign-in does not wait for
    // it and a refusal only leads to an alert.
    spawn(mainExecutor(), alertWhenNotStored(AccessTokenStore::shared().save(*token)));
    // Assigned directly, with the change handler called by hand: this stops the probe timer and
    // recomputes the gate without the extra publish of setSignInServiceDown.
    const bool wasDown = m_signInServiceDown;
    m_signInServiceDown = false;
    signInServiceDownChanged(wasDown);
    saveUser(*user);
    neighbours.storeContributionDefault(answer.value("contrib_default").stringValue());
    // Comes after saveUser, so observers that see the account signed in also find its user.
    setSignedIn(true);
    // The answer already brought a fresh profile, so a staleness check in the next 60 s starts no
    // refresh.
    platform::settings()->setDouble(kAccountCheckedAtKey, secondsSince1970());
    bringUpAfterSignIn();
    return true;
}

Task<void> Account::alertWhenNotStored(AccessTokenStore::Written written)
{
    const std::weak_ptr<bool> alive = m_alive;
    const int status = co_await AccessTokenStore::statusOf(std::move(written));
    // Zero means the token was stored. The alive check must precede the call, which uses this
    // account.
    if (status != 0 && !alive.expired())
        showKeychainAlert(status);
}

void Account::bringUpAfterSignIn()
{
    if (!showWindows)
        return;
    // Onboarding takes precedence: the main window opens only when there is no visible onboarding
    // window to bring forward.
    if (!neighbours.raiseOnboardingIfVisible())
        neighbours.showMainWindow(QStringLiteral("account"));
}

Task<void> Account::exchangeCode(QString code, QString verifier)
{
    const std::weak_ptr<bool> alive = m_alive;
    m_waiting = false;
    m_exchanging = true;
    m_error.reset();
    publish();

    // With a 15 s timeout for each request and pauses of 1 and 2 s, the loop gives up after about
    // 48 s at worst.
    for (int attempt = 0; attempt < kExchangeAttempts; ++attempt) {
        if (attempt > 0)
            co_await after(Seconds(attempt));
        if (alive.expired())
            co_return;

        // Retry is the default, so a successful reply without a usable token or user is tried
        // again like a lost one.
        ExchangeStep step = ExchangeStep::retry;
        std::optional<int> refusedStatus;
        // Named, not a temporary inside co_await: g++ 12 destroys such temporaries twice.
        Backend::RequestOptions options{.body = exchangeBody(code, verifier),
                                        .timeout = kExchangeTimeoutSeconds};
        const Backend::Reply<JsonObject> answer =
            co_await Backend::request(kExchangePath, kPost, options);
        if (alive.expired())
            co_return;
        if (answer) {
            if (applyExchangeAnswer(*answer))
                step = ExchangeStep::done;
        } else if (const Backend::Failure& failure = answer.error();
                   failure.kind() == Backend::Failure::Kind::http) {
            // Transport failures and unreadable answers are retried; so are 429 and 5xx.
            const int status = failure.status();
            // 400 and 404 are refused at once, while 429 and 503 leave the step at retry.
            const bool refused = status == HttpStatus::kNotFound
                                 || (status >= 400 && status < 500
                                     && status != HttpStatus::kTooManyRequests);
            if (refused) {
                step = ExchangeStep::refused;
                refusedStatus = status;
            }
        }

        if (step == ExchangeStep::done) {
            m_exchanging = false;
            publish();
            co_return;
        }
        if (step == ExchangeStep::refused) {
            // A 404 is taken as the service being absent, not the code being bad. Marking it down
            // starts the regular probes and stops the gate from asking for a sign-in.
            if (*refusedStatus == HttpStatus::kNotFound) {
                setSignInServiceDown(true);
                m_error = L("account.serviceDown2");
            } else {
                m_error = L("account.expired");
            }
            // Each way out that still has its account lowers this flag before publishing, so
            // observers do not see an exchange that has ended as running.
            m_exchanging = false;
            publish();
            co_return;
        }
    }

    // No attempt gave a decision, so this is treated as an outage: the gate no longer demands a
    // sign-in, and the on-device model is fetched if it is missing.
    setSignInServiceDown(true);
    ensureModelIfMissing();
    m_error = L("account.serviceDown2");
    m_exchanging = false;
    publish();
}

} // namespace quillon::account
